; Mode 12h: the attribute palette made the identity and sixteen DAC colours of its own
; (n*4, 63-n*4, n*2) through the BIOS; the top half in eight bands of 80 pixels in write
; mode 2; the bottom half in write mode 0 with set/reset colour 5 under bit mask F0h, the
; latches loaded from the cleared screen first; and the last row a copy of the first
; through the latches in write mode 1.
        org 100h
        mov ax, 0012h
        int 10h
        xor bl, bl
.pal:   mov ax, 1000h
        mov bh, bl
        int 10h
        inc bl
        cmp bl, 16
        jb .pal
        mov di, colors
        xor bl, bl
.make:  mov al, bl
        shl al, 2
        stosb
        mov al, 63
        sub al, [di-1]
        stosb
        mov al, bl
        shl al, 1
        stosb
        inc bl
        cmp bl, 16
        jb .make
        push ds
        pop es
        mov ax, 1012h
        xor bx, bx
        mov cx, 16
        mov dx, colors
        int 10h

        push 0A000h
        pop es
        mov dx, 3CEh
        mov ax, 0205h           ; write mode 2
        out dx, ax
        mov ax, 0FF08h          ; bit mask
        out dx, ax
        xor di, di
        xor si, si              ; row
.band:  xor bx, bx
.bcol:  mov ax, bx
        mov cl, 10
        div cl
        mov [es:di], al
        inc di
        inc bx
        cmp bx, 80
        jb .bcol
        inc si
        cmp si, 240
        jb .band

        mov ax, 0005h           ; write mode 0
        out dx, ax
        mov ax, 0F01h           ; set/reset on every plane
        out dx, ax
        mov ax, 0500h           ; colour 5
        out dx, ax
        mov ax, 0F008h          ; the left four pixels of each byte
        out dx, ax
.half:  mov al, [es:di]
        mov [es:di], al
        inc di
        cmp di, 479 * 80
        jb .half

        mov ax, 0105h           ; write mode 1: the latches as they were read
        out dx, ax
        xor si, si
.copy:  mov al, [es:si]
        mov [es:di], al
        inc si
        inc di
        cmp si, 80
        jb .copy
        mov ax, 4C00h
        int 21h
colors  times 48 db 0
