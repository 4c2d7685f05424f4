; Mode 13h with the mouse: a dot drawn so the screen is shown, then presses of the left
; button counted until there is one, and where the driver says it was written to MOUSE.BIN.
        org 100h
        mov ax, 0013h
        int 10h
        xor ax, ax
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
        mov cx, 4
        mov dx, where
        int 21h
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
name    db 'MOUSE.BIN', 0
where   dw 0, 0
