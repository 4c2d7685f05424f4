; Loads the 8x8 font into text mode 3, after choosing 350 scan lines when the tail is " 350":
; 50 rows, or 43.
        org 100h
        cmp byte [82h], '3'
        jne .font
        mov ax, 1201h
        mov bl, 30h
        int 10h
        mov ax, 0003h
        int 10h
.font:  mov ax, 1112h
        xor bl, bl
        int 10h
        mov ax, 4C00h
        int 21h
