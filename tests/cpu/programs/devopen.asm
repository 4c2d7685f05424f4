; Devices opened by name: PRN by 3Dh, COM1 by 6Ch, NUL with an extension and CON under a
; directory by 3Ch, LPT2 (no printer behind it); each gets a line written and is closed,
; and the answers are printed.
        org 100h
        mov si, names
.next:  lodsw
        or ax, ax
        jz .done
        mov dx, ax
        lodsb
        mov [how], al
        mov ah, 3Dh
        mov al, 1
        cmp byte [how], 'o'
        je .call
        mov ah, 3Ch
        xor cx, cx
        cmp byte [how], 'c'
        je .call
        push si
        mov si, dx
        mov ax, 6C00h
        mov bx, 1
        xor cx, cx
        mov dx, 11h
        int 21h
        pop si
        jmp .opened
.call:  int 21h
.opened: call status
        jc .next
        mov bx, ax
        mov ah, 40h
        mov cx, line_end - line
        mov dx, line
        int 21h
        call result
        mov ah, 3Eh
        int 21h
        jmp .next
.done:  mov ax, 4C00h
        int 21h

%include "dosio.inc"
n_prn   db 'PRN', 0
n_com   db 'com1', 0
n_nul   db 'NUL.TXT', 0
n_con   db 'C:\DEV\CON', 0
n_lpt2  db 'LPT2', 0
names   dw n_prn
        db 'o'
        dw n_com
        db 'x'
        dw n_nul
        db 'c'
        dw n_con
        db 'c'
        dw n_lpt2
        db 'o'
        dw 0
how     db 0
line    db 'a line', 13, 10
line_end:
