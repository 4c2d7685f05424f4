; A .COM that greets, echoes its command tail through handle 1 and ends with errorlevel 7.
        org 100h
        mov ah, 09h
        mov dx, msg
        int 21h
        mov cl, [80h]
        xor ch, ch
        mov dx, 81h
        mov bx, 1
        mov ah, 40h
        int 21h
        mov ah, 02h
        mov dl, '|'
        int 21h
        mov dl, 13
        int 21h
        mov dl, 10
        int 21h
        mov ax, 4C07h
        int 21h
msg     db 'Hello from DOS', 13, 10, '$'
