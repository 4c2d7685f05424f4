; ANSI escapes written to the console device, opened by name so that standard output can
; be a file: first a character before any escape (on a yellow-on-blue cell), then a clear,
; colours, absolute and relative moves, a saved and restored cursor and an erase to the end
; of the line. The first cell, then the first 16 cells of rows 0 to 3, as character and
; attribute words, and the cursor go to standard output in hex.
        org 100h
        mov ax, 3D01h
        mov dx, con
        int 21h
        jc .fail
        mov bx, ax
        push bx                     ; before any escape a character keeps its cell's colours
        mov ah, 02h
        xor bh, bh
        xor dx, dx
        int 10h
        mov ax, 0920h
        mov bx, 001Eh
        mov cx, 2
        int 10h
        pop bx
        mov ah, 40h
        mov cx, 1
        mov dx, plain
        int 21h
        push es
        mov ax, 0B800h
        mov es, ax
        mov ax, [es:0]
        pop es
        call hex16
        call nl
        mov ah, 40h
        mov cx, escapes_end - escapes
        mov dx, escapes
        int 21h
        mov ah, 3Eh
        int 21h
        mov ax, 0B800h
        mov es, ax
        xor si, si
        mov bp, 4
.row:   mov cx, 16
        push si
.cell:  mov ax, [es:si]
        call hex16
        call blank
        add si, 2
        loop .cell
        call nl
        pop si
        add si, 160
        dec bp
        jnz .row
        mov ah, 03h
        xor bh, bh
        int 10h
        mov ax, dx
        call hex16
        call nl
        mov ax, 4C00h
        int 21h
.fail:  mov ax, 4C01h
        int 21h

%include "dosio.inc"

con     db 'CON', 0
plain   db 'K'
escapes db 27, '[2J', 'plain', 27, '[1;31mR', 27, '[0mN'
        db 27, '[3;5H', 27, '[44;33mB', 27, '[s', 27, '[2;1H', 27, '[7mV', 27, '[u'
        db 27, '[0mU', 27, '[1;3H', 27, '[K', 27, '[2C', 27, '[1BD', 27, '[3AT'
        db 'H', 27, '[5;1m', 27, '[32mG'
escapes_end:
