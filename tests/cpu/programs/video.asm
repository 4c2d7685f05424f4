; Writes straight into video memory, moves the cursor and prints by teletype.
        org 100h
        mov ax, 0B800h
        mov es, ax
        mov word [es:0], 1F56h      ; 'V' white on blue
        mov word [es:2], 1F49h      ; 'I'
        mov ah, 02h
        xor bh, bh
        mov dx, 0305h               ; row 3, column 5
        int 10h
        mov ax, 0E41h               ; 'A'
        int 10h
        mov ah, 03h
        int 10h
        mov [es:160], dl            ; the cursor column, as a character
        add byte [es:160], '0'
        mov ax, 4C00h
        int 21h
