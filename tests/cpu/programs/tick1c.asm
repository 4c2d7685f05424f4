; Counts timer ticks in its own INT 1Ch handler while it waits for 18 of them, first by
; asking INT 1Ah, then by watching the BIOS count at 40:6Ch; prints both counts in hex.
        org 100h
        mov ax, 351Ch
        int 21h
        mov [old], bx
        mov [old + 2], es
        mov ax, 251Ch
        mov dx, tick
        int 21h
        mov bx, poll1a
        call measure
        mov bx, poll6c
        call measure
        push ds
        lds dx, [old]
        mov ax, 251Ch
        int 21h
        pop ds
        mov ax, 4C00h
        int 21h

; Waits for a tick's edge, then for 18 more through the routine at BX; prints the count.
measure:
        call bx
        mov si, dx
.edge:  call bx
        cmp dx, si
        je .edge
        mov word [count], 0
        mov si, dx
.wait:  call bx
        mov ax, dx
        sub ax, si
        cmp ax, 18
        jb .wait
        mov ax, [count]
        xchg al, ah
        call hex2
        xchg al, ah
        call hex2
        mov dl, 13
        mov ah, 02h
        int 21h
        mov dl, 10
        int 21h
        ret

poll1a: xor ah, ah
        int 1Ah
        ret
poll6c: push ds
        mov ax, 40h
        mov ds, ax
        mov dx, [6Ch]
        pop ds
        ret

tick:   inc word [cs:count]
        iret

hex2:   push ax
        shr al, 4
        call .digit
        pop ax
        push ax
        and al, 0Fh
        call .digit
        pop ax
        ret
.digit: add al, '0'
        cmp al, '9'
        jbe .out
        add al, 7
.out:   mov dl, al
        mov ah, 02h
        int 21h
        ret

count   dw 0
old     dd 0
