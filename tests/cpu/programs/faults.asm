; The processor's faults through the program's own handlers: each divide error (DIV by 0,
; AAM 0, 16-bit IDIV overflow) and invalid opcode (UD2) reaches INT 0 or INT 6 with the
; faulting instruction's address on the stack, one after the other; the handler steps over
; it. Then, by the command tail's letter: x, DOS's INT 0 handler is put back and a DIV by 0
; meets it; y, a 32-bit IDIV overflow; l, LOCK CMPSB, an invalid opcode the program's handler
; steps over; d, a breakpoint enabled in DR7 at an address that never runs.
        org 100h
        mov ax, 3500h
        int 21h
        mov [old], bx
        mov [old + 2], es
        mov ax, 2500h
        mov dx, fault
        int 21h
        mov ax, 2506h
        int 21h
        mov si, cases
.next:  mov bx, [si]
        test bx, bx
        jz .done
        mov ax, [si + 2]
        mov [expect], ax
        mov al, [si + 4]
        mov [step], al
        mov dx, [si + 5]
        call say
        mov word [seen], 0
        call bx
        mov dx, ok
        cmp word [seen], 1
        je .said
        mov dx, bad
.said:  call say
        add si, 7
        jmp .next
.done:  call nl
        mov al, [82h]
        cmp al, 'y'
        je .idiv
        cmp al, 'l'
        je .lock
        cmp al, 'd'
        je .debug
        cmp al, 'x'
        jne .quit
        push ds
        lds dx, [old]
        mov ax, 2500h
        int 21h
        pop ds
        xor bl, bl
        div bl
        jmp .quit
.idiv:  call idiv32
        jmp .quit
.lock:  mov dx, n_lock
        call say
        mov word [expect], .locked
        mov byte [step], 2
        mov word [seen], 0
.locked: db 0F0h, 0A6h           ; LOCK CMPSB
        mov dx, ok
        cmp word [seen], 1
        je .lsaid
        mov dx, bad
.lsaid: call say
        jmp .quit
.debug: mov ebp, 0FFh
        mov dr7, ebp
.quit:  mov dx, after
        call say
        mov ax, 4C00h
        int 21h

; Counts the fault when it came from the expected instruction, and returns past it.
fault:  push bp
        mov bp, sp
        push ax
        mov ax, [bp + 2]
        cmp ax, [cs:expect]
        jne .skip
        inc word [cs:seen]
.skip:  mov al, [cs:step]
        xor ah, ah
        add [bp + 2], ax
        pop ax
        pop bp
        iret

div0:   xor bl, bl
        div bl
        ret
aam0:   aam 0
        ret
idiv16: mov ax, 8000h
        mov dx, 0FFFFh
        mov bx, 0FFFFh
        idiv bx
        ret
idiv32: xor eax, eax
        mov edx, 80000000h
        mov ebx, 0FFFFFFFFh
        idiv ebx
        ret
undef:  ud2
        ret

; Each case: its routine, the instruction in it that faults, that one's length, its name.
cases:  dw div0, div0 + 2
        db 2
        dw n_div
        dw aam0, aam0
        db 2
        dw n_aam
        dw idiv16, idiv16 + 9
        db 2
        dw n_idiv16
        dw undef, undef
        db 2
        dw n_ud2
        dw 0

%include "dosio.inc"
old     dd 0
expect  dw 0
step    db 0
seen    dw 0
n_div   db 'div $'
n_aam   db 'aam $'
n_idiv16 db 'idiv16 $'
n_ud2   db 'ud2 $'
n_lock  db 'lock $'
ok      db 'ok $'
bad     db 'missed $'
after   db 'end$'
