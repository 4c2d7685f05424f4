; The chips' standard waits: ten vertical retraces at 3DAh, then counter 0 latched twice a
; retrace apart through port 43h, which must differ.
        org 100h
        mov cx, 10
        mov dx, 3DAh
.frame: in al, dx
        test al, 8
        jnz .frame
.rise:  in al, dx
        test al, 8
        jz .rise
        loop .frame
        mov dx, retrace
        call say
        call latch
        mov bx, ax
        mov dx, 3DAh
.gone:  in al, dx
        test al, 8
        jnz .gone
.back:  in al, dx
        test al, 8
        jz .back
        call latch
        mov dx, counts
        cmp ax, bx
        jne .said
        mov dx, stuck
.said:  call say
        call nl
        mov ax, 4C00h
        int 21h

latch:  mov al, 0
        out 43h, al
        in al, 40h
        mov ah, al
        in al, 40h
        xchg al, ah
        ret

%include "dosio.inc"
retrace db 'retrace $'
counts  db 'timer counts$'
stuck   db 'timer stuck$'
