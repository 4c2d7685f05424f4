; Memory through DOS: the program shrinks its own block, allocates, resizes and frees, and
; prints what must come out the same on any DOS whatever its free memory: which calls
; succeed, their error codes, the sizes in the blocks' headers, and the largest free block
; measured against the one before.
        org 100h
        mov ah, 4Ah                 ; keep 64 KB
        mov bx, 1000h
        int 21h
        mov dx, t_shrink
        call say
        call status
        call largest
        mov [before], bx
        mov dx, t_first
        call say
        mov ah, 48h
        mov bx, 100h
        int 21h
        call status
        mov [first], ax
        mov es, ax
        call header
        mov dx, t_second
        call say
        mov ah, 48h
        mov bx, 200h
        int 21h
        call status
        mov [second], ax
        mov es, ax
        call header
        mov dx, t_next
        call say
        mov ax, [second]
        sub ax, [first]
        call hex16
        call nl
        call largest
        mov dx, t_less
        call say
        mov ax, [before]
        sub ax, bx
        call hex16
        call nl
        mov dx, t_smaller
        call say
        mov es, [first]
        mov ah, 4Ah
        mov bx, 50h
        int 21h
        call status
        call header
        mov dx, t_bigger            ; the second block is in the way
        call say
        mov ah, 4Ah
        mov bx, 300h
        int 21h
        call status
        mov dx, t_room
        call say
        mov ax, bx
        call hex16
        call nl
        mov dx, t_free
        call say
        mov es, [second]
        mov ah, 49h
        int 21h
        call status
        mov dx, t_bogus
        call say
        mov ax, cs
        add ax, 10h
        mov es, ax
        mov ah, 49h
        int 21h
        call status
        mov dx, t_free
        call say
        mov es, [first]
        mov ah, 49h
        int 21h
        call status
        call largest
        mov dx, t_same
        call say
        mov ax, [before]
        sub ax, bx
        call hex16
        call nl
        call largest                ; the whole of the largest block, then not twice
        mov [size], bx
        mov dx, t_all
        call say
        mov ah, 48h
        int 21h
        call status
        mov es, ax
        mov dx, t_empty
        call say
        mov ah, 48h
        mov bx, [size]
        int 21h
        call status
        mov ah, 49h
        int 21h
        mov dx, t_strategy
        call say
        mov ax, 5800h
        int 21h
        call result
        mov ax, 4C00h
        int 21h

; BX: the largest block DOS offers (its answer to a request for everything).
largest: mov ah, 48h
        mov bx, 0FFFFh
        int 21h
        mov dx, t_refused
        call say
        call status
        ret

; Prints the header before the block at ES: whether this program owns it, and its size.
header: push es
        mov ax, es
        dec ax
        mov es, ax
        mov dx, t_owner
        call say
        mov ax, [es:1]
        mov bx, cs
        cmp ax, bx
        mov al, 'n'
        jne .other
        mov al, 'y'
.other: mov dl, al
        mov ah, 02h
        int 21h
        mov dx, t_size
        call say
        mov ax, [es:3]
        call hex16
        call nl
        pop es
        ret

%include "dosio.inc"
t_shrink  db 'shrink to 64 KB $'
t_refused db '  everything: $'
t_first   db 'allocate 100h $'
t_second  db 'allocate 200h $'
t_owner   db '  ours $'
t_size    db ' size $'
t_next    db 'second - first $'
t_less    db 'largest shrank by $'
t_smaller db 'resize first to 50h $'
t_bigger  db 'resize first to 300h $'
t_room    db '  room for $'
t_free    db 'free $'
t_bogus   db 'free a segment that is no block $'
t_same    db 'largest now short by $'
t_all     db 'allocate the largest $'
t_empty   db 'and again $'
t_strategy db 'strategy $'
before    dw 0
first     dw 0
second    dw 0
size      dw 0
