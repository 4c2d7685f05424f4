; BIOS video calls around the graphics modes that programs make without drawing: a probe for
; a VESA BIOS (AX=4F00h), mode 12h's text set to the ROM's 8 x 8 font on 60 rows
; (AX=1123h), and where AX=1130h says the 8 x 8 set is. Written to MISC.BIN: AX after the
; probe, the data area's last row and character height, vector 43h's offset, and the offset
; AX=1130h gave.
        org 100h
        mov ax, 4F00h
        push ds
        pop es
        mov di, info
        int 10h
        mov [result], ax
        mov ax, 0012h
        int 10h
        mov ax, 1123h
        xor bl, bl
        mov dl, 60
        int 10h
        xor ax, ax
        mov es, ax
        mov al, [es:484h]
        mov [result + 2], ax
        mov ax, [es:485h]
        mov [result + 4], ax
        mov ax, [es:43h * 4]
        mov [result + 6], ax
        mov ax, 1130h
        mov bh, 03h
        int 10h
        mov [result + 8], bp
        mov ax, 0003h
        int 10h
        mov ah, 3Ch
        xor cx, cx
        mov dx, name
        int 21h
        mov bx, ax
        mov ah, 40h
        mov cx, 10
        mov dx, result
        int 21h
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
name    db 'MISC.BIN', 0
result  times 5 dw 0
info    times 512 db 0
