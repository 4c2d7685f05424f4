; Mode 13h with the mouse: where a reset puts the pointer, the horizontal range made the
; picture's own 0-319, a dot drawn so the screen is shown, then presses of the left button
; counted until there is one; where the driver says the press was, then where the reset put
; it, written to MOUSE.BIN.
        org 100h
        mov ax, 0013h
        int 10h
        xor ax, ax
        int 33h
        mov ax, 0003h
        int 33h
        mov [where + 4], cx
        mov [where + 6], dx
        mov ax, 0007h
        mov cx, 319
        xor dx, dx
        int 33h
        push 0A000h
        pop es
        mov byte [es:0], 15
.wait:  mov ax, 0005h
        xor bx, bx
        int 33h
        test bx, bx
        jz .wait
        mov [where], cx
        mov [where + 2], dx
        mov ah, 3Ch
        xor cx, cx
        mov dx, name
        int 21h
        mov bx, ax
        mov ah, 40h
        mov cx, 8
        mov dx, where
        int 21h
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
name    db 'MOUSE.BIN', 0
where   dw 0, 0, 0, 0
