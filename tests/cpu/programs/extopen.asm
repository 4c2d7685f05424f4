; Function 6Ch with each action on NEW.TXT and NONE.TXT. Each step prints "c" and the
; error, or what CX says (1 opened, 2 created, 3 replaced), in hex, and a space.
        org 100h
        mov dx, 0010h            ; create, fail if it exists
        call open
        mov ah, 40h
        mov cx, 3
        mov dx, text
        int 21h
        mov ah, 3Eh
        int 21h
        mov dx, 0010h            ; again: it exists now
        call open
        mov dx, 0001h            ; open it
        call open
        mov ah, 3Eh
        int 21h
        mov dx, 0012h            ; replace it
        call open
        mov ah, 3Eh
        int 21h
        mov si, none
        mov dx, 0001h            ; open what is not there
        call open2
        mov ax, 4C00h
        int 21h

open:   mov si, name
open2:  mov ax, 6C00h
        mov bx, 0002h
        xor cx, cx
        int 21h
        push ax
        mov bx, ax
        pop ax
        mov ax, cx
        jnc show
        stc
        mov ax, bx
show:   pushf
        push ax
        jnc .ok
        mov dl, 'c'
        mov ah, 02h
        int 21h
.ok:    pop ax
        popf
        call hex8
        mov dl, ' '
        mov ah, 02h
        int 21h
        ret

%include "dosio.inc"

name    db 'NEW.TXT', 0
none    db 'NONE.TXT', 0
text    db 'abc'
