; The mouse driver on a 25-line screen: reset (the pointer in the middle), moved, moved past
; the screen's edge (kept on it), shown and hidden, and the presses and releases it counted.
        org 100h
        mov ax, 0003h
        int 10h
        mov dx, t_reset
        call say
        xor ax, ax
        int 33h
        call hex16
        call nl
        mov dx, t_middle
        call say
        call where
        mov ax, 0004h
        mov cx, 100
        mov dx, 50
        int 33h
        mov dx, t_moved
        call say
        call where
        mov ax, 0004h
        mov cx, 1000
        mov dx, 1000
        int 33h
        mov dx, t_edge
        call say
        call where
        mov ax, 0001h
        int 33h
        mov ax, 0002h
        int 33h
        mov dx, t_counts
        call say
        mov ax, 0005h
        xor bx, bx
        int 33h
        push bx
        call hex16
        call blank
        pop ax
        call hex16
        call blank
        mov ax, 0006h
        xor bx, bx
        int 33h
        mov ax, bx
        call hex16
        call nl
        mov ax, 0003h
        int 10h
        mov ax, 4C00h
        int 21h

; The buttons and the position, from function 03h.
where:  mov ax, 0003h
        int 33h
        push dx
        push cx
        mov ax, bx
        call hex16
        call blank
        pop ax
        call hex16
        call blank
        pop ax
        call hex16
        jmp nl

%include "dosio.inc"
t_reset  db 'reset $'
t_middle db 'after it $'
t_moved  db 'moved to 100,50 $'
t_edge   db 'moved to 1000,1000 $'
t_counts db 'buttons, presses, releases $'
