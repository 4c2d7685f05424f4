; Function 29h on a table of cases: each is the flags, what the FCB holds before, and the
; text. For each it prints AL, the drive, the name and extension, "|", and the text left.
        org 100h
        mov si, cases
.next:  lodsb
        cmp al, 0FFh
        je .end
        mov [flags], al
        mov di, fcb
        mov cx, 12
        rep movsb
        mov al, [flags]
        mov di, fcb
        mov ah, 29h
        int 21h
        jmp .shown
.end:   mov ax, 4C00h
        int 21h
.shown: push si
        call hex2
        mov dl, ' '
        call put
        mov al, [fcb]
        call hex2
        mov si, fcb + 1
        mov cx, 11
.name:  lodsb
        mov dl, al
        call put
        loop .name
        mov dl, '|'
        call put
        pop si
.rest:  lodsb
        cmp al, 13
        je .eol
        mov dl, al
        call put
        jmp .rest
.eol:   mov dl, 13
        call put
        mov dl, 10
        call put
        jmp .next

put:    push ax
        mov ah, 02h
        int 21h
        pop ax
        ret

hex2:   push ax
        shr al, 4
        call .digit
        pop ax
        and al, 0Fh
.digit: add al, '0'
        cmp al, '9'
        jbe .out
        add al, 7
.out:   mov dl, al
        jmp put

flags   db 0
fcb     times 16 db 0
cases   db 01h, 0, 'xxxxxxxxxxx', ' ;c:file.txt rest', 13
        db 00h, 0, 'xxxxxxxxxxx', '*.b? x', 13
        db 00h, 0, 'xxxxxxxxxxx', 'q:x', 13
        db 0Eh, 3, 'OLD     EXT', '  .new', 13
        db 00h, 0, 'xxxxxxxxxxx', 'longfilename.c,x', 13
        db 00h, 0, 'xxxxxxxxxxx', 'a:', 13
        db 01h, 0, 'xxxxxxxxxxx', ';c:file.txt rest', 13
        db 01h, 0, 'xxxxxxxxxxx', '  ,  b.c', 13
        db 00h, 0, 'xxxxxxxxxxx', ';c:file.txt rest', 13
        db 01h, 0, 'xxxxxxxxxxx', ' +;b.c', 13
        db 00h, 0, 'xxxxxxxxxxx', 'ab*d.e*f g', 13
        db 00h, 0, 'xxxxxxxxxxx', 'a.bcde x', 13
        db 0FFh
