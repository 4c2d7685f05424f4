; Video memory and INT 10h together: text written straight into B800, by character and
; attribute, by teletype (with a scroll at the bottom line) and by window scrolls; then the
; program reads its own screen back and writes all of it to SCREEN.DAT, and prints
; what the BIOS says of the mode and the cursor.
        org 100h
        mov ax, 0003h
        int 10h
        mov ax, 0B800h
        mov es, ax
        mov di, 160 * 2 + 10        ; row 2, column 5
        mov si, direct
        mov ah, 1Eh
.put:   lodsb
        or al, al
        jz .bios
        stosw
        jmp .put
.bios:  mov ah, 02h                 ; row 4, column 3: six '#' in yellow on red
        xor bh, bh
        mov dx, 0403h
        int 10h
        mov ax, 0923h
        mov bx, 004Eh
        mov cx, 6
        int 10h
        mov ax, 0A2Ah               ; three '*' over them, keeping the colour
        mov cx, 3
        int 10h
        mov ah, 02h                 ; teletype on row 6, with a backspace and CR LF
        mov dx, 0600h
        int 10h
        mov si, typed
        call type
        mov ah, 02h                 ; the bottom line: its line feed scrolls the screen
        mov dx, 1800h
        int 10h
        mov si, bottom
        call type
        mov ax, 0602h               ; rows 1-5, columns 2-20 up by two, blue blanks
        mov bh, 17h
        mov cx, 0102h
        mov dx, 0514h
        int 10h
        mov ax, 0701h               ; rows 0-3, columns 40-79 down by one
        mov bh, 70h
        mov cx, 0028h
        mov dx, 034Fh
        int 10h
        mov ah, 02h                 ; read back one cell through the BIOS
        xor bh, bh
        mov dx, 0203h
        int 10h
        mov ah, 08h
        int 10h
        mov [cell], ax
        push ds
        pop es
        mov ah, 3Ch
        xor cx, cx
        mov dx, dumpname
        int 21h
        jc .facts
        mov bx, ax
        push ds
        mov ax, 0B800h
        mov ds, ax
        mov ah, 40h
        mov cx, 160 * 25
        xor dx, dx
        int 21h
        pop ds
        mov ah, 3Eh
        int 21h
.facts: mov dx, t_cell
        call say
        mov ax, [cell]
        call hex16
        call nl
        mov dx, t_mode
        call say
        mov ah, 0Fh
        int 10h
        push bx
        call hex16
        call blank
        pop ax
        mov al, ah
        call hex8
        call nl
        mov dx, t_cursor
        call say
        mov ah, 03h
        xor bh, bh
        int 10h
        mov ax, dx
        call hex16
        call nl
        mov dx, t_bda
        call say
        push ds
        mov ax, 40h
        mov ds, ax
        mov ax, [4Ah]
        mov bx, [50h]
        mov cl, [84h]
        pop ds
        call hex16
        call blank
        mov ax, bx
        call hex16
        call blank
        mov al, cl
        call hex8
        call nl
        mov ax, 0003h               ; leave a clean screen behind
        int 10h
        mov ax, 4C00h
        int 21h

type:   lodsb
        or al, al
        jz .done
        mov ah, 0Eh
        xor bh, bh
        int 10h
        jmp type
.done:  ret

%include "dosio.inc"
direct   db 'straight into B800', 0
typed    db 'typed X', 8, 'by teletype', 13, 10, 'next line', 0
bottom   db 'last line', 13, 10, 'after scroll', 0
dumpname db 'SCREEN.DAT', 0
t_cell   db 'cell $'
t_mode   db 'mode $'
t_cursor db 'cursor $'
t_bda    db 'columns cursor rows $'
cell     dw 0
