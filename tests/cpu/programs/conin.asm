; Standard input through DOS, redirected from a file: the status check, the character reads,
; a buffered line and a handle read of the rest, each printed as the program got it.
        org 100h
        mov dx, t_status
        call say
        mov ah, 0Bh
        int 21h
        call hex8
        call nl
        mov dx, t_chars
        call say
        mov ah, 08h
        int 21h
        call hex8
        call blank
        mov ah, 07h
        int 21h
        call hex8
        call blank
        mov ah, 06h
        mov dl, 0FFh
        int 21h
        call hex8
        call nl
        mov dx, t_line
        call say
        mov ah, 0Ah
        mov dx, line
        int 21h
        call nl
        mov dx, t_got
        call say
        mov al, [line + 1]
        call hex8
        call blank
        mov ah, 40h
        mov bx, 1
        xor ch, ch
        mov cl, [line + 1]
        mov dx, line + 2
        int 21h
        call nl
        mov dx, t_rest
        call say
        mov ah, 3Fh
        xor bx, bx
        mov cx, 100
        mov dx, buffer
        int 21h
        call result
        mov cx, ax
        mov ah, 40h
        mov bx, 1
        mov dx, buffer
        int 21h
        call nl
        mov dx, t_end
        call say
        mov ah, 3Fh
        xor bx, bx
        mov cx, 100
        mov dx, buffer
        int 21h
        call result
        mov ax, 4C00h
        int 21h

%include "dosio.inc"
t_status db 'status $'
t_chars  db 'chars $'
t_line   db 'line $'
t_got    db 'got $'
t_rest   db 'rest $'
t_end    db 'at the end $'
line     db 20, 0
         times 21 db 0
buffer   times 100 db 0
