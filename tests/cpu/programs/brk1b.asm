; Its own Ctrl+Break handler (INT 1Bh) sets a flag the program waits for, then says so.
        org 100h
        mov ax, 251Bh
        mov dx, handler
        int 21h
.wait:  cmp byte [seen], 0
        je .wait
        mov dx, said
        call say
        mov ax, 4C00h
        int 21h
handler:
        mov byte [cs:seen], 1
        iret
%include "dosio.inc"
seen    db 0
said    db 'break seen$'
