; An MZ .EXE built by hand: one relocation gives the data segment, the stack lies past the
; image, and it ends with errorlevel 3.
        bits 16
        db 'MZ'
        dw 320 % 512            ; bytes in the last page
        dw 1                    ; pages
        dw 1                    ; relocations
        dw 2                    ; header paragraphs
        dw 10h                  ; minimum allocation
        dw 0FFFFh               ; maximum allocation
        dw 12h                  ; SS
        dw 100h                 ; SP
        dw 0                    ; checksum
        dw start                ; IP
        dw 0                    ; CS
        dw reloc                ; relocation table
        dw 0
reloc   dw fix + 1 - 32, 0
        times 32 - ($ - $$) db 0
image:
start   equ $ - image
fix:    mov ax, 10h             ; the data segment, relocated
        mov ds, ax
        mov ah, 09h
        xor dx, dx
        int 21h
        push ss                 ; the stack must be usable
        pop ax
        mov ax, 4C03h
        int 21h
        times 100h - ($ - image) db 0
        db 'Hello from an EXE', 13, 10, '$'
        times 120h - ($ - image) db 0
