; Mode 13h, a line through DOS drawn in the BIOS font and a wait for a key, then back to
; text mode 3 and a line there: the text console again.
        org 100h
        mov ax, 0013h
        int 10h
        mov ah, 09h
        mov dx, first
        int 21h
        xor ax, ax
        int 16h
        mov ax, 0003h
        int 10h
        mov ah, 09h
        mov dx, second
        int 21h
        mov ax, 4C00h
        int 21h
first   db 'AB$'
second  db 'Back in text$'
