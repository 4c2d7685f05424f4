; Mode 13h: four colours of its own in the DAC (through its ports), rows alternating
; colours 1 and 2 filled a word at a time, a diagonal of colour 3 byte by byte, and the
; bottom-right pixel set to 0 through the BIOS.
        org 100h
        mov ax, 0013h
        int 10h
        mov dx, 3C8h
        xor al, al
        out dx, al
        inc dx
        mov si, dac
        mov cx, 12
.dac:   lodsb
        out dx, al
        loop .dac
        push 0A000h
        pop es
        xor di, di
        xor dx, dx
.row:   mov al, dl
        and al, 1
        inc al
        mov ah, al
        mov cx, 160
        rep stosw
        inc dx
        cmp dx, 200
        jb .row
        xor bx, bx
.diag:  mov ax, bx
        mov cx, 321
        mul cx
        mov di, ax
        mov byte [es:di], 3
        inc bx
        cmp bx, 200
        jb .diag
        mov ax, 0C00h
        xor bh, bh
        mov cx, 319
        mov dx, 199
        int 10h
        mov ax, 4C00h
        int 21h
dac     db 0, 0, 0, 63, 0, 0, 0, 63, 0, 10, 20, 30
