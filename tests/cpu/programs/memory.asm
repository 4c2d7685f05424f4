; Shrinks its own block, allocates, frees, and asks for more than there is: prints
; one letter per step, 'y' when it went as DOS says it must.
        org 100h
        mov ah, 4Ah                 ; keep 4 KB
        mov bx, 100h
        int 21h
        call ok
        mov ah, 48h                 ; 16 KB
        mov bx, 400h
        int 21h
        push ax
        call ok
        pop es
        mov ah, 49h
        int 21h
        call ok
        mov ah, 48h                 ; far too much
        mov bx, 0FFFFh
        int 21h
        cmc                         ; it must fail with error 8
        push ax
        call ok
        pop ax
        cmp ax, 8
        sete al
        call flag
        mov ax, 4C00h
        int 21h
ok:     setnc al
flag:   mov dl, 'n'
        add dl, al
        add dl, al
        add dl, al
        add dl, al
        add dl, al
        add dl, al
        add dl, al
        add dl, al
        add dl, al
        add dl, al
        add dl, al
        mov ah, 02h
        int 21h
        ret
