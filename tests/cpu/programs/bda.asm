; Prints what the BIOS data area says of the keyboard: the type-ahead buffer's start and
; end (40:80h, 40:82h) and the keyboard flags at 40:96h.
        org 100h
        push ds
        mov ax, 40h
        mov ds, ax
        mov bx, [80h]
        mov cx, [82h]
        mov dl, [96h]
        pop ds
        mov [flags], dl
        mov ax, bx
        call hex4
        mov ax, cx
        call hex4
        mov al, [flags]
        call hex2
        mov ax, 4C00h
        int 21h

hex4:   xchg al, ah
        call hex2
        xchg al, ah
        call hex2
        ret
hex2:   push ax
        shr al, 4
        call .digit
        pop ax
        push ax
        and al, 0Fh
        call .digit
        mov dl, ' '
        mov ah, 02h
        int 21h
        pop ax
        ret
.digit: add al, '0'
        cmp al, '9'
        jbe .out
        add al, 7
.out:   mov dl, al
        mov ah, 02h
        int 21h
        ret

flags   db 0
