; CGA mode 04h: attribute registers 0-3 made the identity and DAC entries 0-3 loaded;
; the even lines' bank filled with pixels 0 1 2 3, the odd lines' with 3 2 1 0, and the
; pixel at (4, 5) set to 1 through the BIOS.
        org 100h
        mov ax, 0004h
        int 10h
        xor bl, bl
.pal:   mov ax, 1000h
        mov bh, bl
        int 10h
        inc bl
        cmp bl, 4
        jb .pal
        mov dx, 3C8h
        xor al, al
        out dx, al
        inc dx
        mov si, dac
        mov cx, 12
.dac:   lodsb
        out dx, al
        loop .dac
        push 0B800h
        pop es
        xor di, di
        mov al, 1Bh
        mov cx, 8000
        rep stosb
        mov di, 2000h
        mov al, 0E4h
        mov cx, 8000
        rep stosb
        mov ax, 0C01h
        xor bh, bh
        mov cx, 4
        mov dx, 5
        int 10h
        mov ax, 4C00h
        int 21h
dac     db 0, 0, 0, 63, 32, 0, 0, 40, 63, 63, 63, 63
