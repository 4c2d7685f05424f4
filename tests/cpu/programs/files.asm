; Handles and find: writes OUT.TXT, copies IN.TXT to standard output, lists *.TXT,
; makes a directory and ends with errorlevel 0.
        org 100h
        mov ah, 3Ch
        xor cx, cx
        mov dx, outname
        int 21h
        jc fail
        mov bx, ax
        mov ah, 40h
        mov cx, outlen
        mov dx, outtext
        int 21h
        mov ah, 3Eh
        int 21h
        mov ax, 3D00h
        mov dx, inname
        int 21h
        jc fail
        mov bx, ax
        mov ah, 3Fh
        mov cx, 200
        mov dx, buffer
        int 21h
        mov cx, ax
        mov ah, 40h
        mov bx, 1
        mov dx, buffer
        int 21h
        mov ah, 1Ah
        mov dx, dta
        int 21h
        mov ah, 4Eh
        xor cx, cx
        mov dx, pattern
        int 21h
.next:  jc .done
        mov si, dta + 30
.name:  lodsb
        or al, al
        jz .eol
        mov dl, al
        mov ah, 02h
        int 21h
        jmp .name
.eol:   mov ah, 09h
        mov dx, crlf
        int 21h
        mov ah, 4Fh
        int 21h
        jmp .next
.done:  mov ah, 39h
        mov dx, dirname
        int 21h
        mov ax, 4C00h
        int 21h
fail:   mov ax, 4C01h
        int 21h
outname db 'OUT.TXT', 0
outtext db 'written by DOS', 13, 10
outlen  equ $ - outtext
inname  db 'IN.TXT', 0
pattern db '*.TXT', 0
dirname db 'NEWDIR', 0
crlf    db 13, 10, '$'
dta     times 43 db 0
buffer  times 200 db 0
