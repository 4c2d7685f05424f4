; Function 43h on FILE.TXT: reads the attributes, sets them as they are, asks for the
; directory bit, and reads those of a file that is not there. Each step prints "c" and the
; error, or the attributes (4300h) or "ok" (4301h), and a space.
        org 100h
        mov ax, 4300h
        mov dx, name
        int 21h
        call show
        mov ax, 4301h
        mov dx, name
        int 21h
        call done
        mov ax, 4301h
        mov cx, 10h
        mov dx, name
        int 21h
        call done
        mov ax, 4300h
        mov dx, none
        int 21h
        call show
        mov ax, 4C00h
        int 21h

done:   jc show
        mov dx, ok
        mov ah, 09h
        int 21h
        ret

show:   jnc .good
        push ax
        mov dl, 'c'
        mov ah, 02h
        int 21h
        pop ax
        jmp .hex
.good:  mov ax, cx
.hex:   push ax
        shr al, 4
        call .digit
        pop ax
        and al, 0Fh
        call .digit
        mov dl, ' '
        mov ah, 02h
        int 21h
        ret
.digit: add al, '0'
        cmp al, '9'
        jbe .out
        add al, 7
.out:   mov dl, al
        mov ah, 02h
        int 21h
        ret

name    db 'FILE.TXT', 0
none    db 'NONE.TXT', 0
ok      db 'ok $'
