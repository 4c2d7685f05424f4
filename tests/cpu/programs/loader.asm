; Load without running (4B01h), as debuggers do: the program loads itself with a tail, is
; told the child's entry point and stack, runs the child itself, and gets control back at the
; terminate address it put in the child's PSP. Run with a tail, it is the child: it prints
; the tail and ends with code 5. Between loading and running, the loader opens NUL with its
; own PSP current: the child's handles are the copy made when it was loaded, without it.
        org 100h
        cmp byte [80h], 0
        jne child
        mov ah, 4Ah                     ; leave room for the child
        mov bx, 1000h
        int 21h
        mov [block + 4], cs
        mov [block + 8], cs
        mov [block + 12], cs
        mov ax, 4B01h
        mov dx, name
        mov bx, block
        int 21h
        call status
        jc quit
        mov ah, 62h                     ; the current PSP is the child's
        int 21h
        mov [childpsp], bx
        mov ah, 50h                     ; its own PSP and handles again
        mov bx, cs
        int 21h
        mov ax, 3D00h
        mov dx, nul
        int 21h
        call result
        mov [nulh], ax
        mov ah, 50h
        mov bx, [childpsp]
        int 21h
        mov dx, t_cs
        call say
        mov ax, [block + 14h]
        sub ax, bx
        call hex16
        call blank
        mov ax, [block + 10h]
        sub ax, bx
        call hex16
        call blank
        mov ax, [block + 12h]
        call hex16
        call blank
        mov ax, [block + 0Eh]           ; the AX it starts with is on the stack
        call hex16
        call nl
        mov es, bx
        mov word [es:0Ah], back
        mov [es:0Ch], cs
        mov [savesp], sp
        mov [savess], ss
        cli
        mov ss, [block + 10h]
        mov sp, [block + 0Eh]
        sti
        pop ax
        push word [cs:block + 14h]
        push word [cs:block + 12h]
        mov ds, bx
        mov es, bx
        retf
back:   cli
        mov ss, [cs:savess]
        mov sp, [cs:savesp]
        sti
        push cs
        pop ds
        push cs
        pop es
        mov dx, t_back
        call say
        mov ah, 62h                     ; the loader's PSP again
        int 21h
        mov ax, bx
        mov bx, cs
        sub ax, bx
        call hex16
        call blank
        mov ah, 4Dh
        int 21h
        call hex16
        call nl
        mov ah, 3Eh                     ; NUL is still its own to close
        mov bx, [nulh]
        int 21h
        call status
quit:   mov ax, 4C00h
        int 21h

child:  mov dx, t_child
        call say
        mov ah, 40h
        mov bx, 1
        xor ch, ch
        mov cl, [80h]
        mov dx, 81h
        int 21h
        call nl
        mov ax, 4400h                   ; the loader's NUL is not among its handles
        mov bx, 5
        int 21h
        call status
        mov ax, 4C05h
        int 21h

%include "dosio.inc"
name    db 'LOADER.COM', 0
nul     db 'NUL', 0
nulh    dw 0
tail    db 6, ' child', 13
fcb     times 16 db 0
block   dw 0, tail, 0, fcb, 0, fcb, 0
        dw 0, 0, 0, 0
t_cs    db 'child cs ss ip sp $'
t_back  db 'back, psp and code $'
t_child db 'the child:$'
childpsp dw 0
savesp  dw 0
savess  dw 0
