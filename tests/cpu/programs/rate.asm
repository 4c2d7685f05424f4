; Timer counter 0 set to about 1,000 Hz (divisor 1193) interrupts the program that often: its
; own INT 08h handler counts its calls over four ticks of the BIOS clock (about 0.22 s), then
; the divisor and the handler are put back. "fast" for 100 to 600 calls (at the BIOS's
; 18.2 Hz there would be four or five).
        org 100h
        mov ax, 3508h
        int 21h
        mov [old], bx
        mov [old + 2], es
        mov ax, 2508h
        mov dx, tick
        int 21h
        mov bx, 1193
        call divisor
        xor ax, ax
        mov es, ax
        mov bx, [es:46Ch]
        add bx, 4
.wait:  sti
        hlt
        cmp [es:46Ch], bx
        jb .wait
        xor bx, bx
        call divisor
        push ds
        lds dx, [old]
        mov ax, 2508h
        int 21h
        pop ds
        mov dx, slow
        mov ax, [count]
        cmp ax, 100
        jb .said
        cmp ax, 600
        ja .said
        mov dx, fast
.said:  call say
        mov ax, 4C00h
        int 21h

; Counter 0 to the divisor in BX, in mode 3.
divisor: mov al, 36h
        out 43h, al
        mov al, bl
        out 40h, al
        mov al, bh
        out 40h, al
        ret

tick:   inc word [cs:count]
        push ax
        mov al, 20h
        out 20h, al
        pop ax
        iret

%include "dosio.inc"
old     dd 0
count   dw 0
fast    db 'fast', 13, 10, '$'
slow    db 'slow', 13, 10, '$'
