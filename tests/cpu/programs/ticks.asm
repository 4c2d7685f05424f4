; The timer: a handler on INT 1Ch counts the ticks while the program waits for eighteen of
; them in the BIOS's tick count, and the midnight flag INT 1Ah gives with the count.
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

tick:   inc word [cs:count]
        iret

%include "dosio.inc"
t_ticks  db 'ticks seen $'
old      dd 0
count    dw 0
seen     dw 0
start    dw 0
midnight db 0
