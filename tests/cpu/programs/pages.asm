; More of INT 10h, read back from video memory and the BIOS data area: the second page,
; strings with and without attributes, characters past the line's end, the cursor's shape,
; the VGA queries, and the 50-line screen. Video memory goes to PAGES.DAT (two 80 x 25 pages,
; then the 50-line page), the BIOS's answers to standard output.
        org 100h
        mov ax, 0003h
        int 10h
        mov ah, 02h                 ; page 1, row 1, column 2
        mov bh, 1
        mov dx, 0102h
        int 10h
        mov ax, 0931h               ; '1' in white on green, five times, on page 1
        mov bx, 012Fh
        mov cx, 5
        int 10h
        mov ax, 0E70h               ; teletype onto page 1 while page 0 is shown
        mov bh, 1
        int 10h
        mov ah, 02h                 ; page 0, row 0, column 77: six cells cross the line
        xor bh, bh
        mov dx, 004Dh
        int 10h
        mov ax, 0923h
        mov bl, 4Eh
        mov cx, 6
        int 10h
        mov ax, 1300h               ; a string in one colour, the cursor left where it was
        mov bx, 001Eh
        mov cx, plain_len
        mov dx, 0300h
        mov bp, plain
        int 10h
        mov ax, 1301h               ; the same, the cursor moved to its end
        mov dx, 0400h
        int 10h
        call cursor
        mov ax, 1303h               ; character and attribute pairs, cursor moved
        mov cx, 3
        mov dx, 0500h
        mov bp, pairs
        int 10h
        call cursor
        mov ax, 0E01h               ; a smiley by teletype: drawn, not obeyed
        int 10h
        mov ax, 0E07h               ; the bell: obeyed, not drawn
        int 10h
        call cursor
        mov ah, 01h                 ; a block cursor, then hidden
        mov cx, 0007h
        int 10h
        call shape
        mov ah, 01h
        mov cx, 2000h
        int 10h
        call shape
        mov dx, t_active
        call say
        mov ah, 0Fh
        int 10h
        mov al, bh
        call hex8
        call blank
        mov ax, 0501h               ; show page 1
        int 10h
        mov ah, 0Fh
        int 10h
        mov al, bh
        call hex8
        call blank
        mov ax, 0500h
        int 10h
        call bda
        call extra
        mov dx, t_vga
        call say
        mov ax, 1A00h
        int 10h
        call hex8
        call blank
        mov ax, bx
        call hex16
        call blank
        mov ah, 12h
        mov bl, 10h
        int 10h
        mov ax, bx
        call hex16
        call nl
        mov ah, 3Ch                 ; both 25-line pages out
        xor cx, cx
        mov dx, dumpname
        int 21h
        jc .tall
        mov [dump], ax
        mov cx, 2000h
        call save
.tall:  mov ax, 1112h               ; 80 x 50
        xor bl, bl
        int 10h
        mov ah, 02h
        xor bh, bh
        mov dx, 3100h               ; the bottom line, then a scroll
        int 10h
        mov si, bottom
        call type
        call cursor
        call bda
        mov dx, t_font
        call say
        mov ax, 1130h
        xor bh, bh
        int 10h
        mov ax, cx
        call hex16
        call blank
        mov al, dl
        call hex8
        call nl
        mov cx, 160 * 50
        call save
        mov ah, 3Eh
        mov bx, [dump]
        int 21h
        mov ax, 0003h
        int 10h
        mov ax, 4C00h
        int 21h

; Writes CX bytes of video memory from B800:0000 to the dump.
save:   push ds
        mov bx, [dump]
        mov ax, 0B800h
        mov ds, ax
        xor dx, dx
        mov ah, 40h
        int 21h
        pop ds
        ret

cursor: mov dx, t_cursor
        call say
        mov ah, 03h
        xor bh, bh
        int 10h
        mov ax, dx
        call hex16
        jmp nl

shape:  mov dx, t_shape
        call say
        mov ah, 03h
        xor bh, bh
        int 10h
        mov ax, cx
        call hex16
        jmp nl

; The video part of the BIOS data area: mode, columns, page start, the cursor, the active
; page, the last row and the character height; extra: the page size, the second page's
; cursor and the cursor's shape, left out after a font load, which sets them as each BIOS
; sees fit.
bda:    mov dx, t_bda
        call say
        push ds
        mov ax, 40h
        mov ds, ax
        mov al, [49h]
        call hex8
        call blank
        mov ax, [4Ah]
        call hex16
        call blank
        mov ax, [4Eh]
        call hex16
        call blank
        mov ax, [50h]
        call hex16
        call blank
        mov al, [62h]
        call hex8
        call blank
        mov al, [84h]
        call hex8
        call blank
        mov ax, [85h]
        call hex16
        pop ds
        jmp nl

extra:  mov dx, t_extra
        call say
        push ds
        mov ax, 40h
        mov ds, ax
        mov ax, [4Ch]
        call hex16
        call blank
        mov ax, [52h]
        call hex16
        call blank
        mov ax, [60h]
        call hex16
        pop ds
        jmp nl

type:   lodsb
        or al, al
        jz .done
        mov ah, 0Eh
        xor bh, bh
        int 10h
        jmp type
.done:  ret

%include "dosio.inc"
plain    db 'one colour', 13, 10, 'two'
plain_len equ $ - plain
pairs    db 'R', 4Fh, 02h, 2Fh, 'B', 1Fh
bottom   db 'line 50', 13, 10, 'after the scroll', 0
dumpname db 'PAGES.DAT', 0
dump     dw 0
t_cursor db 'cursor $'
t_shape  db 'shape $'
t_active db 'active page $'
t_bda    db 'bda $'
t_extra  db 'extra $'
t_vga    db 'vga $'
t_font   db 'font $'
