; Calls the resident INT 60h service twice and prints its answers, or "none" when what
; answers INT 60h is not that service.
        org 100h
        xor bx, bx
        mov ax, 0
        int 60h
        cmp bx, 'ZT'
        jne .none
        call hex16
        call blank
        int 60h
        call hex16
        call nl
        mov ax, 4C00h
        int 21h
.none:  mov dx, t_none
        call say
        mov ax, 4C01h
        int 21h

%include "dosio.inc"
t_none  db 'none', 13, 10, '$'
