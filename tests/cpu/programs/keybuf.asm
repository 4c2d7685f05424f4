; A keyboard reader on the BIOS type-ahead buffer: it stores keys there itself (INT 16h
; function 05h, as a macro tool would), peeks and reads them back with the plain and the
; extended functions, fills the buffer to the brim, and prints what it saw; and the shift
; state, both ways, and what the BIOS data area says of the buffer and the keyboard.
        org 100h
        mov dx, t_shift             ; no shift key is down, nor any lock on
        call say
        mov ah, 02h
        int 16h
        call hex8
        call blank
        mov ah, 12h
        int 16h
        call hex16
        call nl
        mov dx, t_bounds            ; where the buffer lies, and an enhanced keyboard
        call say
        push ds
        mov ax, 40h
        mov ds, ax
        mov ax, [80h]
        mov bx, [82h]
        mov cl, [96h]
        pop ds
        call hex16
        call blank
        mov ax, bx
        call hex16
        call blank
        mov al, cl
        and al, 10h
        call hex8
        call nl
        mov dx, t_empty
        call say
        call peek
        mov si, keys                ; four keys in, then read back
.store: lodsw
        or ax, ax
        jz .stored
        mov cx, ax
        mov ah, 05h
        int 16h
        call hex8
        jmp .store
.stored: call nl
        mov dx, t_peek
        call say
        call peek
        mov dx, t_read
        call say
        xor ah, ah
        int 16h
        call hex16
        call blank
        mov ah, 10h
        int 16h
        call hex16
        call blank
        mov ah, 00h
        int 16h
        call hex16
        call blank
        mov ah, 10h
        int 16h
        call hex16
        call nl
        mov dx, t_after
        call say
        call peek
        mov dx, t_fill              ; twenty tries: the buffer holds fifteen
        call say
        mov cx, 20
        xor di, di
.fill:  push cx
        mov cx, 1E61h
        add cl, [count]
        inc byte [count]
        mov ah, 05h
        int 16h
        pop cx
        or al, al
        jnz .full
        inc di
.full:  loop .fill
        mov ax, di
        call hex8
        call nl
        mov dx, t_drain
        call say
.drain: mov ah, 11h
        int 16h
        jz .drained
        mov ah, 10h
        int 16h
        mov dl, al
        mov ah, 02h
        int 21h
        jmp .drain
.drained: call nl
        mov dx, t_ptrs              ; head and tail meet where the keys went round
        call say
        push ds
        mov ax, 40h
        mov ds, ax
        mov ax, [1Ah]
        mov bx, [1Ch]
        pop ds
        sub ax, bx
        call hex16
        call nl
        mov ax, 4C00h
        int 21h

; Prints the key INT 16h function 01h sees, or "none".
peek:   mov ah, 01h
        int 16h
        jz .none
        call hex16
        jmp nl
.none:  mov dx, t_none
        call say
        jmp nl

%include "dosio.inc"
keys     dw 1E61h, 3042h, 1C0Dh, 3B00h, 0
count    db 0
t_shift  db 'shift $'
t_bounds db 'buffer from, to, enhanced $'
t_empty  db 'at start $'
t_peek   db 'stored, peek $'
t_read   db 'read $'
t_after  db 'then $'
t_fill   db 'fit $'
t_drain  db 'read back $'
t_ptrs   db 'head - tail $'
t_none   db 'none$'
