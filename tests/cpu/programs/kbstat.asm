; A keyboard hook counting the status calls (INT 16h function 01h) while DOS checks for a key
; with 0Bh and reads one with 06h (DL=FFh): after each answer, '+' when the hook was asked.
        org 100h
        mov ax, 3516h
        int 21h
        mov [old], bx
        mov [old + 2], es
        mov ax, 2516h
        mov dx, hook
        int 21h
        mov cx, 5
.next:  mov bl, [count]
        test cx, 1
        jz .read
        mov ah, 0Bh
        int 21h
        call hex8
        jmp .seen
.read:  mov ah, 06h
        mov dl, 0FFh
        int 21h
        mov dl, al
        mov ah, 02h
        int 21h
.seen:  cmp bl, [count]
        je .same
        mov dl, '+'
        mov ah, 02h
        int 21h
.same:  call blank
        loop .next
        push ds
        lds dx, [old]
        mov ax, 2516h
        int 21h
        pop ds
        mov ax, 4C00h
        int 21h
hook:   cmp ah, 01h
        jne .chain
        inc byte [cs:count]
.chain: jmp far [cs:old]

%include "dosio.inc"
old     dd 0
count   db 0
