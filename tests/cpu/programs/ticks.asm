; The timer and the mouse through the BIOS and the driver: a handler on INT 1Ch counts the
; ticks while the program waits for eighteen of them in the BIOS's tick count; then the
; mouse is reset, moved, shown and hidden, and asked where it is.
        org 100h
        mov ax, 351Ch
        int 21h
        mov [old], bx
        mov [old + 2], es
        mov ax, 251Ch
        mov dx, tick
        int 21h
        call edge                   ; start on a tick's edge
        mov word [count], 0
        xor ah, ah
        int 1Ah
        mov [start], dx
.wait:  xor ah, ah
        int 1Ah
        mov ax, dx
        sub ax, [start]
        cmp ax, 18
        jb .wait
        mov ax, [count]
        mov [seen], ax
        push ds
        lds dx, [old]
        mov ax, 251Ch
        int 21h
        pop ds
        mov dx, t_ticks
        call say
        mov ax, [seen]
        call hex16
        call blank
        mov al, [midnight]
        call hex8
        call nl
        mov dx, t_reset
        call say
        xor ax, ax
        int 33h
        call hex16
        call nl
        mov dx, t_moved
        call say
        mov ax, 0004h
        mov cx, 100
        mov dx, 50
        int 33h
        call where
        mov ax, 0001h
        int 33h
        mov ax, 0002h
        int 33h
        mov dx, t_hidden
        call say
        call where
        mov ax, 4C00h
        int 21h

; Waits for the tick count to change once.
edge:   xor ah, ah
        int 1Ah
        mov [midnight], al
        mov bx, dx
.same:  xor ah, ah
        int 1Ah
        cmp dx, bx
        je .same
        ret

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

tick:   inc word [cs:count]
        iret

%include "dosio.inc"
t_ticks  db 'ticks seen $'
t_reset  db 'reset $'
t_moved  db 'moved to 100,50: $'
t_hidden db 'shown, hidden: $'
old      dd 0
count    dw 0
seen     dw 0
start    dw 0
midnight db 0
