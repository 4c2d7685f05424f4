; A directory lister on find-first and find-next: each line starts with the number of its
; search, since DOS leaves the order of the names to the drive. A file shows its attribute,
; size, time and date; a directory its attribute. The searches that find nothing say how.
        org 100h
        mov ah, 1Ah
        mov dx, dta
        int 21h
        mov si, searches
.search: lodsw                      ; the pattern's address, then the attribute
        or ax, ax
        jz .end
        mov [pattern], ax
        lodsw
        mov [attr], ax
        inc byte [number]
        mov ah, 4Eh
        mov cx, [attr]
        mov dx, [pattern]
        int 21h
.found: jc .none
        call entry
        mov ah, 4Fh
        int 21h
        jmp .found
.none:  push ax
        mov dl, [number]
        mov ah, 02h
        int 21h
        mov dx, t_none
        call say
        pop ax
        call hex16
        call nl
        jmp .search
.end:   mov ax, 4C00h
        int 21h

entry:  mov dl, [number]
        mov ah, 02h
        int 21h
        call blank
        mov bx, dta + 30
.name:  mov dl, [bx]
        or dl, dl
        jz .named
        int 21h
        inc bx
        jmp .name
.named: call blank
        mov al, [dta + 21]
        and al, 0DFh                ; a host file has no archive bit: drives differ there
        call hex8
        test al, 10h
        jnz .done
        call blank
        mov ax, [dta + 28]
        call hex16
        mov ax, [dta + 26]
        call hex16
        call blank
        mov ax, [dta + 22]
        call hex16
        call blank
        mov ax, [dta + 24]
        call hex16
.done:  jmp nl

%include "dosio.inc"
t_none   db ' none $'
searches dw p_txt, 0, p_sub, 10h, p_all, 10h, p_one, 0, p_nodir, 10h, 0
p_txt    db '*.TXT', 0
p_sub    db 'SUB\*.*', 0
p_all    db 'SUB\DEEP\????????.???', 0
p_one    db 'SUB\NOTE.DOC', 0
p_nodir  db 'NODIR\*.*', 0
number   db '0'
attr     dw 0
pattern  dw 0
dta      times 43 db 0
