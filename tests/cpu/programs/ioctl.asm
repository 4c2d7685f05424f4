; IOCTL on handles, as C libraries use it to tell a terminal from a file: the device words of
; the standard handles (AUX and PRN left out, each DOS has its own idea of them), of a file
; and of a bad handle, a file's input and output status, and whether drive C is removable.
        org 100h
        xor bx, bx
.h:     push bx
        mov ax, 4400h
        int 21h
        call result
        pop bx
        inc bx
        cmp bx, 3
        jb .h
        mov ax, 3D00h
        mov dx, me
        int 21h
        jc .end
        mov bx, ax
        mov ax, 4400h
        int 21h
        call result
        mov ax, 4406h
        int 21h
        call result
        mov ax, 4407h
        int 21h
        call result
        mov ah, 3Eh
        int 21h
        mov ax, 4408h
        mov bl, 3
        int 21h
        call result
        mov ax, 4400h
        mov bx, 99
        int 21h
        call result
.end:   mov ax, 4C00h
        int 21h

%include "dosio.inc"
me      db 'IOCTL.COM', 0
