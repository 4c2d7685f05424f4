; Reads three keys through INT 16h and prints each character and its scan code's low digit.
        org 100h
        mov cx, 3
.key:   xor ah, ah
        int 16h
        mov dl, al
        push ax
        mov ah, 02h
        int 21h
        pop ax
        mov dl, ah
        and dl, 0Fh
        add dl, '0'
        mov ah, 02h
        int 21h
        loop .key
        mov ax, 4C00h
        int 21h
