; What DOS gave the program before its first instruction: the command tail (its length and
; bytes), the two FCBs (drive and the eleven name characters), the program's own path after
; the environment, and the environment strings the test set (those beginning "T_").
        org 100h
        mov dx, t_tail
        call say
        mov al, [80h]
        call hex8
        mov dx, t_open
        call say
        mov ah, 40h
        mov bx, 1
        xor ch, ch
        mov cl, [80h]
        mov dx, 81h
        int 21h
        mov dx, t_close
        call say
        mov si, 5Ch
        call fcb
        mov si, 6Ch
        call fcb
        ; The environment: strings up to an empty one, then a count word and the path.
        mov es, [2Ch]
        xor di, di
.next:  cmp byte [es:di], 0
        je .path
        cmp word [es:di], 'T_'
        jne .skip
        call string
        call nl
.skip:  call skipz
        jmp .next
.path:  inc di
        mov dx, t_count
        call say
        mov ax, [es:di]
        call hex16
        call blank
        add di, 2
        call string
        call nl
        mov ax, 4C00h
        int 21h

; fcb: the FCB at SI, as "fcb DD NNNNNNNNEEE".
fcb:    mov dx, t_fcb
        call say
        mov al, [si]
        call hex8
        call blank
        mov ah, 40h
        mov bx, 1
        mov cx, 11
        lea dx, [si + 1]
        int 21h
        call nl
        ret
; string: the zero-ended string at ES:DI through function 02h; DI ends on its zero.
string: mov dl, [es:di]
        or dl, dl
        jz .done
        mov ah, 02h
        int 21h
        inc di
        jmp string
.done:  ret
skipz:  cmp byte [es:di], 0
        je .at
        inc di
        jmp skipz
.at:    inc di
        ret

%include "dosio.inc"
t_tail  db 'tail $'
t_open  db ' [$'
t_close db ']', 13, 10, '$'
t_fcb   db 'fcb $'
t_count db 'count $'
