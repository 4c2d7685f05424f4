; A filter: handle 0 copied to handle 1 in blocks until a read gives no bytes; the count of
; blocks read is the exit code, so a pipe that never ends shows.
        org 100h
again:  mov ah, 3Fh
        xor bx, bx
        mov cx, 100
        mov dx, buffer
        int 21h
        jc failed
        or ax, ax
        jz done
        inc byte [blocks]
        mov cx, ax
        mov ah, 40h
        mov bx, 1
        mov dx, buffer
        int 21h
        jmp again
done:   mov ah, 4Ch
        mov al, [blocks]
        int 21h
failed: mov ax, 4CFFh
        int 21h
blocks  db 0
buffer  times 100 db 0
