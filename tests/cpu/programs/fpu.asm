; x87 loads and stores of each width, each the first access to its page since the program
; started: a quadword, a ten-byte real and a dword through the FPU and back, compared.
        org 100h
        mov ax, cs
        add ax, 2000h               ; pages nothing has touched
        mov es, ax
        finit
        mov di, values
        xor bx, bx
.next:  mov ax, [di]                ; the page to use for this width
        mov si, ax
        add si, 1000h
        push di
        mov cx, 10
        lea di, [di + 2]
.copy:  mov al, [di]                ; the value, through a page of its own, byte by byte
        mov [es:si], al
        inc si
        inc di
        loop .copy
        pop di
        call [di + 12]
        add di, 14
        cmp di, values_end
        jb .next
        mov dx, ok
        call say
        mov ax, 4C00h
        int 21h

; Each width: from ES:(page+1000h) through the FPU to ES:page, then the two compared.
w64:   mov si, [di]
        fld qword [es:si + 1000h]
        fstp qword [es:si]
        mov cx, 8
        jmp same
w80:  mov si, [di]
        fld tword [es:si + 1000h]
        fstp tword [es:si]
        mov cx, 10
        jmp same
w32:  mov si, [di]
        fld dword [es:si + 1000h]
        fstp dword [es:si]
        mov cx, 4
same:   push di
        mov di, si
        add si, 1000h
        push ds
        push es
        pop ds
        repe cmpsb
        pop ds
        pop di
        je .ret
        mov dx, bad
        call say
.ret:   ret

%include "dosio.inc"
values: dw 2000h
        dq 3.25
        dw 0
        dw w64
        dw 4000h
        dt 1.5
        dw w80
        dw 6000h
        dd -2.0
        dw 0, 0, 0
        dw w32
values_end:
ok      db 'x87 ok', 13, 10, '$'
bad     db 'x87 differs ', '$'
