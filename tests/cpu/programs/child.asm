; Run by parent.asm: prints its command tail in brackets and its own path from the end of
; its environment, passes on five bytes from the inherited handle 5, and ends with 42.
        org 100h
        mov dl, '['
        mov ah, 02h
        int 21h
        mov cl, [80h]
        xor ch, ch
        mov dx, 81h
        mov bx, 1
        mov ah, 40h
        int 21h
        mov dx, close
        mov ah, 09h
        int 21h
        mov ds, [2Ch]
        xor si, si
.scan:  lodsb
        or al, al
        jnz .scan
        lodsb
        or al, al
        jnz .scan
        lodsw
.path:  lodsb
        or al, al
        jz .done
        mov dl, al
        mov ah, 02h
        int 21h
        jmp .path
.done:  push cs
        pop ds
        mov dx, crlf
        mov ah, 09h
        int 21h
        mov ah, 3Fh
        mov bx, 5
        mov cx, 5
        mov dx, buffer
        int 21h
        jc .bad
        mov cx, ax
        mov ah, 40h
        mov bx, 1
        int 21h
        mov dx, crlf
        mov ah, 09h
        int 21h
        mov ax, 4C2Ah
        int 21h
.bad:   mov ax, 4C01h
        int 21h
close   db ']', 13, 10, '$'
crlf    db 13, 10, '$'
buffer  times 8 db 0
