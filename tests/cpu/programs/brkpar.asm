; Runs BRKCHILD.COM with its own command tail, then prints how it went (4B00h) and what
; function 4Dh says of the child's end (exit type in AH, code in AL).
        org 100h
        mov sp, stack
        mov ah, 4Ah
        mov bx, 1000h
        int 21h
        mov [block + 4], cs
        mov [block + 8], cs
        mov [block + 12], cs
        mov [saved], sp
        mov ax, 4B00h
        mov dx, child
        mov bx, block
        push cs
        pop es
        int 21h
        mov bx, cs
        mov ds, bx
        mov es, bx
        mov ss, bx
        mov sp, [saved]
        call status
        mov ah, 4Dh
        int 21h
        call result
        mov dx, back
        call say
        mov ax, 4C00h
        int 21h

%include "dosio.inc"

child   db 'BRKCHILD.COM', 0
back    db 'parent on', 13, 10, '$'
block   dw 0, 80h, 0, 5Ch, 0, 6Ch, 0
saved   dw 0
        times 256 db 0
stack:
