; An MZ .EXE of three segments built by hand: code, data and more code (reached by a far call
; through a relocated segment), and its stack past the image. It prints what the loader gave
; it: where it was put beside its PSP, its stack, its command tail and its own full name after
; the environment, and ends with errorlevel 9.
        bits 16
        db 'MZ'
        dw (64 + 300h) % 512    ; bytes in the last page
        dw (64 + 300h + 511) / 512
        dw 2                    ; relocations
        dw 4                    ; header paragraphs
        dw 20h                  ; minimum allocation: the stack
        dw 0FFFFh               ; maximum allocation
        dw 30h                  ; SS
        dw 200h                 ; SP
        dw 0                    ; checksum
        dw 0                    ; IP
        dw 0                    ; CS
        dw reloc                ; relocation table
        dw 0
reloc   dw data_fix + 1 - 64, 0
        dw far_fix + 3 - 64, 0
        times 64 - ($ - $$) db 0
image:
%define DATA(label) (label - data_start)
        mov bx, ds              ; DS as the loader left it
data_fix:
        mov ax, 20h             ; the data segment, relocated
        mov ds, ax
        mov [DATA(psp)], es
        mov dx, DATA(t_load)
        call say
        mov ax, cs
        sub ax, [DATA(psp)]
        call hex16
        call nl
        push bx
        mov dx, DATA(t_same)
        call say
        pop bx
        cmp bx, [DATA(psp)]
        mov dl, 'y'
        je .same
        mov dl, 'n'
.same:  mov ah, 02h
        int 21h
        call nl
        mov dx, DATA(t_stack)
        call say
        mov ax, ss
        sub ax, [DATA(psp)]
        call hex16
        call blank
        mov ax, sp
        call hex16
        call nl
far_fix:
        call 28h:0              ; into the third segment, relocated
        mov dx, DATA(t_far)
        call say
        call hex16
        call nl
        mov dx, DATA(t_tail)    ; the tail, as the PSP holds it
        call say
        mov es, [DATA(psp)]
        xor ch, ch
        mov cl, [es:80h]
        mov si, 81h
.tail:  jcxz .tailed
        mov dl, [es:si]
        mov ah, 02h
        int 21h
        inc si
        dec cx
        jmp .tail
.tailed: mov dl, '|'
        mov ah, 02h
        int 21h
        call nl
        mov dx, DATA(t_name)    ; past the environment's strings: a count, then the name
        call say
        mov es, [es:2Ch]
        xor si, si
.skip:  cmp byte [es:si], 0
        je .ended
.str:   inc si
        cmp byte [es:si], 0
        jne .str
        inc si
        jmp .skip
.ended: mov ax, [es:si + 1]
        call hex16
        call blank
        add si, 3
.name:  mov dl, [es:si]
        or dl, dl
        jz .named
        mov ah, 02h
        int 21h
        inc si
        jmp .name
.named: call nl
        mov ax, 4C09h
        int 21h

%include "dosio.inc"
        times 200h - ($ - image) db 0
data_start:
t_load  db 'code - psp $'
t_same  db 'ds and es are the psp $'
t_stack db 'stack - psp, sp $'
t_far   db 'far call gave $'
t_tail  db 'tail $'
t_name  db 'name $'
psp     dw 0
        times 280h - ($ - image) db 0
        mov ax, 1234h           ; the third segment: a far routine
        retf
        times 300h - ($ - image) db 0
