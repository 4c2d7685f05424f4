; Stays resident (31h) with an INT 60h service that counts its calls: AX = the count so
; far, BX = 'ZT' to say it is there.
        org 100h
        jmp install
service: inc word [cs:calls]
        mov ax, [cs:calls]
        mov bx, 'ZT'
        iret
calls   dw 0
install: mov ax, 2560h
        mov dx, service
        int 21h
        mov dx, t_res
        call say
        mov ax, 3100h
        mov dx, (install - $$ + 100h + 15) / 16
        int 21h

%include "dosio.inc"
t_res   db 'resident', 13, 10, '$'
