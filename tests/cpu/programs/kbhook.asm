; A keyboard hook counting the key reads (INT 16h functions 00h and 10h) while DOS reads a
; line (0Ah) and one character (01h); prints the count and the line.
        org 100h
        mov ax, 3516h
        int 21h
        mov [old], bx
        mov [old + 2], es
        mov ax, 2516h
        mov dx, hook
        int 21h
        mov ah, 0Ah
        mov dx, buffer
        int 21h
        mov ah, 01h
        int 21h
        call nl
        mov al, [count]
        call hex8
        call blank
        mov ah, 40h
        mov bx, 1
        xor ch, ch
        mov cl, [buffer + 1]
        mov dx, buffer + 2
        int 21h
        call nl
        push ds
        lds dx, [old]
        mov ax, 2516h
        int 21h
        pop ds
        mov ax, 4C00h
        int 21h
hook:   cmp ah, 00h
        je .count
        cmp ah, 10h
        jne .chain
.count: inc byte [cs:count]
.chain: jmp far [cs:old]

%include "dosio.inc"
old     dd 0
count   db 0
buffer  db 20, 0
        times 21 db 0
