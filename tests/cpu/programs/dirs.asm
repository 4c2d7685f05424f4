; Directories and names through DOS: make, enter, rename a file across directories, delete
; and remove, tell where, each call's answer printed, the refusals with their error codes.
        org 100h
        mov di, moved               ; the new name of 56h, at ES:DI
        mov si, steps
.step:  lodsw                       ; the label's address, or 0 at the end
        or ax, ax
        jz .end
        mov dx, ax
        call say
        lodsw                       ; AX for the call
        mov bx, ax
        lodsw                       ; DX for the call
        mov dx, ax
        mov ax, bx
        xor cx, cx                  ; attributes of a file made: none
        push si
        push bx
        int 21h
        call status
        pop bx
        jc .next
        cmp bh, 3Ch                 ; a file made is closed at once
        jne .next
        mov bx, ax
        mov ah, 3Eh
        int 21h
.next:  pop si
        jmp .step
.end:   mov dx, t_where
        call say
        mov ah, 47h
        xor dl, dl
        mov si, curdir
        int 21h
        mov si, curdir
        call show
        mov ah, 19h
        int 21h
        add al, 'A'
        mov dl, al
        mov ah, 02h
        int 21h
        call nl
        mov ax, 4C00h
        int 21h

; Prints the zero-ended name at SI, then a blank.
show:   lodsb
        or al, al
        jz .end
        mov dl, al
        mov ah, 02h
        int 21h
        jmp show
.end:   jmp blank

%include "dosio.inc"
; label, AX, DX
steps   dw t_mkdir, 3900h, sub2
        dw t_mkdir2, 3900h, sub2
        dw t_cd, 3B00h, sub2
        dw t_make, 3C00h, inner
        dw t_up, 3B00h, dotdot
        dw t_rmfull, 3A00h, sub2
        dw t_move, 5600h, innerpath
        dw t_rmsub, 3A00h, sub2
        dw t_rmnone, 3A00h, nodir
        dw t_cdnone, 3B00h, nodir
        dw t_delnone, 4100h, nofile
        dw t_delmoved, 4100h, moved
        dw t_delagain, 4100h, moved
        dw 0
t_mkdir  db 'make SUB2 $'
t_mkdir2 db 'make it again $'
t_cd     db 'enter it $'
t_make   db 'create INNER.TXT $'
t_up     db 'go up $'
t_rmfull db 'remove SUB2, not empty $'
t_move   db 'rename SUB2\INNER.TXT to MOVED.TXT $'
t_rmsub  db 'remove SUB2, empty $'
t_rmnone db 'remove NODIR $'
t_cdnone db 'enter NODIR $'
t_delnone db 'delete NOFILE.TXT $'
t_delmoved db 'delete MOVED.TXT $'
t_delagain db 'and again $'
t_where  db 'at last in \$'
sub2     db 'SUB2', 0
inner    db 'INNER.TXT', 0
innerpath db 'SUB2\INNER.TXT', 0
dotdot   db '..', 0
nodir    db 'NODIR', 0
nofile   db 'NOFILE.TXT', 0
moved    db 'MOVED.TXT', 0
curdir      times 64 db 0
