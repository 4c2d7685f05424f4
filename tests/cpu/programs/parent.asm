; Writes CHILD.COM (carried within, at the end), tries to run it while it still holds all
; memory, gives back what it does not need, opens IN.TXT, and runs programs: CHILD.COM with
; a tail (it reads the inherited handle, and not the one opened as not inherited), a missing one, a damaged BAD.EXE (and then the
; rest, in the memory the refused one must have given back), HELLOX.EXE, and CRIT.COM told to
; abort; after each it prints what 4Dh says (or the error). Then it loads OVL.TXT as an
; overlay into memory of its own, prints it, and prints the rest of IN.TXT.
        org 100h
        mov sp, Kept * 16        ; the stack at the top of what it keeps
        mov ah, 3Ch
        xor cx, cx
        mov dx, child
        int 21h
        jc fail
        mov bx, ax
        mov ah, 40h
        mov cx, childend - childstart
        mov dx, section.child.start
        int 21h
        jc fail
        mov ah, 3Eh
        int 21h
        mov [tailseg], cs
        mov [fcb1seg], cs
        mov [fcb2seg], cs
        mov word [tailoff], tail0
        mov dx, child
        call run
        mov ah, 4Ah
        mov bx, Kept
        int 21h
        jc fail
        mov dx, bad
        call run
        mov ax, 3D00h
        mov dx, inname
        int 21h
        jc fail
        mov [inhandle], ax
        mov ax, 3D80h            ; a handle the children must not get
        mov dx, overlay
        int 21h
        jc fail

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
        call hex8
        jmp .eol
.ran:   mov ah, 4Dh
        int 21h
        push ax
        mov al, ah
        call hex8
        pop ax
        call hex8
.eol:   mov dx, crlf
        mov ah, 09h
        int 21h
        ret

%include "dosio.inc"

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
bad     db 'BAD.EXE', 0
hellox  db 'C:\HELLOX.EXE', 0
crit    db 'CRIT.COM', 0
overlay db 'OVL.TXT', 0
inname  db 'IN.TXT', 0
crlf    db 13, 10, '$'
inhandle dw 0
buffer  times 40 db 0
Kept    equ 100h             ; paragraphs from the PSP on: program and stack

; The child: prints its command tail in brackets and its own path from the end of its
; environment, passes on five bytes from the inherited handle 5, finds no handle 6 (opened
; not to be inherited), and ends with 42.
        section child vstart=100h
childstart:
        mov dl, '['
        mov ah, 02h
        int 21h
        mov cl, [80h]
        xor ch, ch
        mov dx, 81h
        mov bx, 1
        mov ah, 40h
        int 21h
        mov dx, cclose
        mov ah, 09h
        int 21h
        mov ds, [2Ch]
        xor si, si
.scan:  lodsb
        or al, al
        jnz .scan
        lodsb
        or al, al
        jnz .scan
        lodsw
.path:  lodsb
        or al, al
        jz .done
        mov dl, al
        mov ah, 02h
        int 21h
        jmp .path
.done:  push cs
        pop ds
        mov dx, ccrlf
        mov ah, 09h
        int 21h
        mov ah, 3Fh
        mov bx, 5
        mov cx, 5
        mov dx, cbuffer
        int 21h
        jc .bad
        mov cx, ax
        mov ah, 40h
        mov bx, 1
        int 21h
        mov dx, ccrlf
        mov ah, 09h
        int 21h
        mov ah, 3Fh
        mov bx, 6
        mov cx, 1
        mov dx, cbuffer
        int 21h
        mov dx, cnone
        jc .said
        mov dx, cgot
.said:  mov ah, 09h
        int 21h
        mov ax, 4C2Ah
        int 21h
.bad:   mov ax, 4C01h
        int 21h
cnone   db 'no handle 6', 13, 10, '$'
cgot    db 'handle 6', 13, 10, '$'
cclose  db ']', 13, 10, '$'
ccrlf    db 13, 10, '$'
cbuffer  times 8 db 0
childend:
