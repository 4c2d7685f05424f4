; Waits for a key with function 01h (which checks for Ctrl+C), prints it and ends with
; code 5. Tail "h": its own INT 23h handler prints "[23]" and returns by IRET; "r": the
; handler prints it and returns by RETF with the carry set, asking to be ended; "l": reads
; a line with function 0Ah instead and prints its length.
        org 100h
        mov al, [82h]
        cmp al, 'h'
        je .hook
        cmp al, 'l'
        je .line
        cmp al, 'r'
        jne .wait
        mov byte [mode], 1
.hook:  mov ax, 2523h
        mov dx, handler
        int 21h
.wait:  mov ah, 01h
        int 21h
        mov dx, got
        call say
        call hex8
        call nl
        mov ax, 4C05h
        int 21h
.line:  mov ah, 0Ah
        mov dx, buffer
        int 21h
        mov dx, got
        call say
        mov al, [buffer + 1]
        call hex8
        call nl
        mov ax, 4C05h
        int 21h

handler:
        push dx
        mov dx, called
        call say
        pop dx
        cmp byte [cs:mode], 1
        je .end
        iret
.end:   stc
        retf

%include "dosio.inc"

mode    db 0
got     db ' got $'
called  db '[23]$'
buffer  db 20, 0
        times 21 db 0
