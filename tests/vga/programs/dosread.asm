; Mode 13h with DOS between the program and video memory: 320 bytes of pixels written to a
; file and read back from it straight into A000:0000, the first line.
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
        mov ah, 3Ch
        xor cx, cx
        mov dx, name
        int 21h
        jc .fail
        mov bx, ax
        mov ah, 40h
        mov cx, 320
        mov dx, line
        int 21h
        mov ah, 3Eh
        int 21h
        mov ax, 3D00h
        mov dx, name
        int 21h
        jc .fail
        mov bx, ax
        push ds
        push 0A000h
        pop ds
        xor dx, dx
        mov ah, 3Fh
        mov cx, 320
        int 21h
        pop ds
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
.fail:  mov ax, 4C01h
        int 21h
dac     db 0, 0, 0, 63, 0, 0, 0, 63, 0, 10, 20, 30
name    db 'LINE.RAW', 0
line    times 80 db 0, 1, 2, 3
