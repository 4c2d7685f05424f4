; The BIOS's fonts as programs find them: AX=1130h for the 8 x 8 and 8 x 16 sets, and the
; vector 43h a graphics mode points at its own set; the glyphs of 'A' from each go to
; FONT.BIN (8, 16, then 8 bytes from mode 13h's vector).
        org 100h
        mov di, glyphs
        mov ax, 1130h
        mov bh, 03h
        int 10h
        lea si, [bp + 'A' * 8]
        mov cx, 8
        call copy
        mov ax, 1130h
        mov bh, 06h
        int 10h
        lea si, [bp + 'A' * 16]
        mov cx, 16
        call copy
        mov ax, 0013h
        int 10h
        xor ax, ax
        mov es, ax
        les si, [es:43h * 4]
        add si, 'A' * 8
        mov cx, 8
        call copy
        mov ax, 0003h
        int 10h
        mov ah, 3Ch
        xor cx, cx
        mov dx, name
        int 21h
        mov bx, ax
        mov ah, 40h
        mov cx, 32
        mov dx, glyphs
        int 21h
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
; CX bytes from ES:SI to DS:DI.
copy:   mov al, [es:si]
        mov [di], al
        inc si
        inc di
        loop copy
        ret
name    db 'FONT.BIN', 0
glyphs  times 32 db 0
