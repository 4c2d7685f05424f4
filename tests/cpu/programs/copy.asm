; A file copier on handles: COPY SOURCE TARGET copies in 100-byte pieces, then tells the
; sizes, the handles it got, and how DOS refuses what it must refuse. Errorlevel 0, or 2
; when the source cannot be opened.
        org 100h
        mov si, 81h
        mov di, src
        call word_
        mov di, dst
        call word_
        mov dx, t_open
        call say
        mov ax, 3D00h
        mov dx, src
        int 21h
        call result
        jc .nosrc
        mov [hin], ax
        mov bx, ax
        mov ax, 4202h               ; its size, then back to the start
        xor cx, cx
        xor dx, dx
        int 21h
        mov dx, t_size
        call say
        call hex16
        call nl
        mov ax, 4200h
        xor cx, cx
        xor dx, dx
        int 21h
        mov dx, t_make
        call say
        mov ah, 3Ch
        xor cx, cx
        mov dx, dst
        int 21h
        call result
        jc .end
        mov [hout], ax
.piece: mov ah, 3Fh
        mov bx, [hin]
        mov cx, 100
        mov dx, buffer
        int 21h
        jc .end
        or ax, ax
        jz .copied
        mov cx, ax
        mov ah, 40h
        mov bx, [hout]
        int 21h
        jc .end
        inc word [pieces]
        jmp .piece
.copied: mov dx, t_pieces
        call say
        mov ax, [pieces]
        call hex16
        call nl
        mov dx, t_ronly             ; writing to a handle opened for reading
        call say
        mov ah, 40h
        mov bx, [hin]
        mov cx, 1
        mov dx, buffer
        int 21h
        call status
        mov dx, t_dup
        call say
        mov ah, 45h
        mov bx, [hout]
        int 21h
        call result
        jc .close
        mov bx, ax
        mov ah, 3Eh
        int 21h
.close: mov ah, 3Eh
        mov bx, [hin]
        int 21h
        mov ah, 3Eh
        mov bx, [hout]
        int 21h
        mov dx, t_again             ; closed twice
        call say
        mov ah, 3Eh
        int 21h
        call status
        mov dx, t_reopen            ; the copy's size as DOS now sees it
        call say
        mov ax, 3D00h
        mov dx, dst
        int 21h
        call status
        jc .end
        mov bx, ax
        mov ax, 4202h
        xor cx, cx
        xor dx, dx
        int 21h
        mov dx, t_size
        call say
        call hex16
        call nl
        mov ah, 3Eh
        int 21h
.end:   mov ax, 4C00h
        int 21h
.nosrc: mov ax, 4C02h
        int 21h

; Copies the next blank-separated word of the command tail at SI to DI, ended by a zero.
word_:  lodsb
        cmp al, ' '
        je word_
.copy:  cmp al, ' '
        je .done
        cmp al, 13
        je .done
        stosb
        lodsb
        jmp .copy
.done:  dec si
        mov byte [di], 0
        ret

%include "dosio.inc"
t_open   db 'open source $'
t_size   db 'size $'
t_make   db 'create target $'
t_pieces db 'pieces $'
t_ronly  db 'write to source $'
t_dup    db 'duplicate $'
t_again  db 'close again $'
t_reopen db 'reopen target $'
hin      dw 0
hout     dw 0
pieces   dw 0
src      times 80 db 0
dst      times 80 db 0
buffer   times 100 db 0
