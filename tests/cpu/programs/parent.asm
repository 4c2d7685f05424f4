; Gives back the memory it does not need, opens IN.TXT, and runs programs: CHILD.COM with
; a tail (it reads the inherited handle), a missing one, HELLOX.EXE, and CRIT.COM told to
; abort; after each it prints what 4Dh says (or the error). Then it loads OVL.TXT as an
; overlay into memory of its own, prints it, and prints the rest of IN.TXT.
        org 100h
        mov sp, stacktop
        mov ah, 4Ah
        mov bx, (progend - $$ + 100h + 15) / 16
        int 21h
        jc fail
        mov ax, 3D00h
        mov dx, inname
        int 21h
        jc fail
        mov [inhandle], ax
        mov [tailseg], cs
        mov [fcb1seg], cs
        mov [fcb2seg], cs

        mov word [tailoff], tail1
        mov dx, child
        call run
        mov dx, missing
        call run
        mov word [tailoff], tail0
        mov dx, hellox
        call run
        mov word [tailoff], tail2
        mov dx, crit
        call run

        mov ah, 48h
        mov bx, 4
        int 21h
        jc fail
        mov [ovlseg], ax
        mov ax, 4B03h
        mov dx, overlay
        mov bx, ovlblock
        push cs
        pop es
        int 21h
        jc fail
        push ds
        mov ds, [ovlseg]
        xor dx, dx
        mov ah, 09h
        int 21h
        pop ds

        mov ah, 3Fh
        mov bx, [inhandle]
        mov cx, 40
        mov dx, buffer
        int 21h
        mov cx, ax
        mov ah, 40h
        mov bx, 1
        int 21h
        mov ax, 4C00h
        int 21h
fail:   mov ax, 4C09h
        int 21h

; Runs the program named at DX; prints "e" and the error, or what 4Dh gives, in hex.
run:    push cs
        pop es
        mov bx, block
        mov ax, 4B00h
        int 21h
        jnc .ran
        push ax
        mov dl, 'e'
        mov ah, 02h
        int 21h
        pop ax
        call hex2
        jmp .eol
.ran:   mov ah, 4Dh
        int 21h
        push ax
        mov al, ah
        call hex2
        pop ax
        call hex2
.eol:   mov dx, crlf
        mov ah, 09h
        int 21h
        ret

hex2:   push ax
        shr al, 4
        call .digit
        pop ax
        and al, 0Fh
.digit: add al, '0'
        cmp al, '9'
        jbe .out
        add al, 7
.out:   mov dl, al
        mov ah, 02h
        int 21h
        ret

block   dw 0
tailoff dw 0
tailseg dw 0
        dw fcb
fcb1seg dw 0
        dw fcb
fcb2seg dw 0
ovlblock:
ovlseg  dw 0
        dw 0
tail0   db 0, 13
tail1   db 8, ' one two', 13
tail2   db 2, ' A', 13
fcb     db 0, '           ', 0, 0, 0, 0
child   db 'CHILD.COM', 0
missing db 'NONE.COM', 0
hellox  db 'C:\HELLOX.EXE', 0
crit    db 'CRIT.COM', 0
overlay db 'OVL.TXT', 0
inname  db 'IN.TXT', 0
crlf    db 13, 10, '$'
inhandle dw 0
buffer  times 40 db 0
        times 256 db 0
stacktop:
progend:
