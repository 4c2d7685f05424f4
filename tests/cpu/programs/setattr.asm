; Function 4301h on the file or directory the command tail names: read-only set, an open
; for writing, read-only cleared, the open again, the volume-label bit, then all four
; settable bits, left so. Each set and open prints "ok" or "err" and the code, each read
; "ok" and the attributes.
        org 100h
        mov si, 81h
.skip:  cmp byte [si], ' '
        jne .word
        inc si
        jmp .skip
.word:  mov [path], si
.end:   cmp byte [si], ' '
        je .cut
        cmp byte [si], 13
        je .cut
        inc si
        jmp .end
.cut:   mov byte [si], 0

        call get
        mov cx, 01h
        call set
        call get
        call write
        xor cx, cx
        call set
        call get
        call write
        mov cx, 08h
        call set
        mov cx, 27h
        call set
        call get
        mov ax, 4C00h
        int 21h

set:    mov ax, 4301h
        mov dx, [path]
        int 21h
        jmp status

get:    mov ax, 4300h
        mov dx, [path]
        int 21h
        jc .show
        mov ax, cx
.show:  jmp result

; Opens the file for writing and closes it again.
write:  mov ax, 3D01h
        mov dx, [path]
        int 21h
        call status
        jc .done
        mov bx, ax
        mov ah, 3Eh
        int 21h
.done:  ret

%include "dosio.inc"

path    dw 0
