; Installs its own critical-error handler, then opens a file on A: (an empty drive) and
; creates one on B: (a write-protected diskette). The handler prints the drive, the error
; code and AH, and answers from the command tail in turn: I(gnore) R(etry) A(bort) F(ail).
        org 100h
        mov si, 81h
.skip:  cmp byte [si], ' '
        jne .found
        inc si
        jmp .skip
.found: mov [script], si
        mov ax, 2524h
        mov dx, handler
        int 21h
        mov ax, 3D00h
        mov dx, onA
        int 21h
        call report
        mov ah, 3Ch
        xor cx, cx
        mov dx, onB
        int 21h
        call report
        mov ax, 4C00h
        int 21h

; "=" then c (carry) or n, AX low byte in hex, CR LF.
report: pushf
        push ax
        mov dl, '='
        mov ah, 02h
        int 21h
        pop ax
        popf
        mov dl, 'n'
        jnc .nc
        mov dl, 'c'
.nc:    push ax
        mov ah, 02h
        int 21h
        pop ax
        call hex8
        mov dl, 13
        mov ah, 02h
        int 21h
        mov dl, 10
        int 21h
        ret

%include "dosio.inc"

handler:
        push bx
        push cx
        push dx
        push si
        push ds
        push cs
        pop ds
        mov [saved], ax
        mov dl, al
        add dl, 'A'
        mov ah, 02h
        int 21h
        mov ax, di
        add al, '0'
        mov dl, al
        mov ah, 02h
        int 21h
        mov al, [saved + 1]
        call hex8
        mov si, [script]
        mov al, [si]
        cmp al, 13
        je .last
        inc si
        mov [script], si
        jmp .say
.last:  mov al, 'F'
.say:   mov [letter], al
        mov dl, al
        mov ah, 02h
        int 21h
        mov dl, ' '
        int 21h
        mov dl, [letter]
        mov bx, answers
.find:  cmp [bx], dl
        je .got
        add bx, 2
        jmp .find
.got:   mov al, [bx + 1]
        mov [answer], al
        pop ds
        pop si
        pop dx
        pop cx
        pop bx
        mov al, [cs:answer]
        iret

answers db 'I', 0, 'R', 1, 'A', 2, 'F', 3
onA     db 'A:\X.TXT', 0
onB     db 'B:\NEW.TXT', 0
script  dw 0
saved   dw 0
answer  db 0
letter  db 0
