; A filter: the lines of standard input counted, read a byte at a time from handle 0 until a
; read gives none; prints the count and leaves it as the exit code.
        org 100h
again:  mov ah, 3Fh
        xor bx, bx
        mov cx, 1
        mov dx, byte_
        int 21h
        jc done
        or ax, ax
        jz done
        cmp byte [byte_], 10
        jne again
        inc word [count]
        jmp again
done:   mov dx, t_lines
        call say
        mov ax, [count]
        call hex16
        call nl
        mov ah, 4Ch
        mov al, [count]
        int 21h

%include "dosio.inc"
t_lines db 'lines $'
count   dw 0
byte_   db 0
