; Code that changes under a program that has run it: a routine patched by the program itself,
; then code read from ONE.BIN and TWO.BIN by DOS into the same buffer and called after each
; read. Each call prints the letter the code it ran put in AL.
        org 100h
        call patch
        call putal
        mov byte [patch + 1], 'P'
        call patch
        call putal
        mov dx, one
        call load
        call buffer
        call putal
        mov dx, two
        call load
        call buffer
        call putal
        call nl
        mov ax, 4C00h
        int 21h

patch:  mov al, 'O'
        ret

putal:  mov dl, al
        mov ah, 02h
        int 21h
        ret

; Reads the file named at DX into the buffer.
load:   mov ax, 3D00h
        int 21h
        mov bx, ax
        mov ah, 3Fh
        mov cx, 16
        mov dx, buffer
        int 21h
        mov ah, 3Eh
        int 21h
        ret

%include "dosio.inc"
one     db 'ONE.BIN', 0
two     db 'TWO.BIN', 0
        align 16
buffer: times 16 db 0C3h
