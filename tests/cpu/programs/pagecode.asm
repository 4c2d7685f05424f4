; Code that a program writes with its own instructions into memory it had used for data only,
; far from its own code: the segment is filled with data, a routine copied there and called
; (A), changed there and called again (B), copied anew with string stores (C); then DOS reads
; a file over the whole segment, and a routine copied there after it is called (D) and
; changed (E). Last, a routine in a page of the program's own is called (F), the engine's
; entry for that page pushed out of its tables, data written there, the routine changed and
; called (G); DOS reads the file over that whole page, the routine is written anew and called
; (H), and pushed out, data written, changed and called again (I). Each call prints the letter
; the code it ran put in AL.
        org 100h
        mov ax, cs
        add ax, 1000h               ; 64 KB above the program
        mov es, ax
        mov [entry + 2], ax
        xor di, di                  ; data only, all over the segment
        mov cx, 8000h
        mov ax, 5A5Ah
.fill:  mov [es:di], ax
        add di, 2
        loop .fill
        call copy
        call far [entry]            ; A
        call putal
        mov byte [es:2001h], 'B'
        call far [entry]            ; B
        call putal
        mov di, 2000h
        mov ax, 43B0h               ; MOV AL, 'C'
        stosw
        mov al, 0CBh                ; RETF
        stosb
        call far [entry]            ; C
        call putal
        mov ax, ds                  ; 16 KB of the program to a file, read back over the segment
        call save
        mov ax, es
        xor dx, dx
        call restore
        call copy
        mov byte [es:2001h], 'D'
        call far [entry]            ; D
        call putal
        mov byte [es:2001h], 'E'
        call far [entry]            ; E
        call putal
        call own                    ; F
        call putal
        call evict
        mov byte [owndata], 1
        mov byte [own + 1], 'G'
        call own                    ; G
        call putal
        xor di, di                  ; 16 KB of A5h to the file, read back over the routine's page
        mov cx, 4000h
        mov al, 0A5h
        rep stosb
        mov ax, es
        call save
        mov ax, ds
        mov dx, own - 2000h
        call restore
        mov word [own], 48B0h       ; MOV AL, 'H'
        mov byte [own + 2], 0C3h    ; RET
        call own                    ; H
        call putal
        call evict
        mov byte [owndata], 1
        mov byte [own + 1], 'I'
        call own                    ; I
        call putal
        call nl
        mov ax, 4C00h
        int 21h

; Pushes the engine's entries for the pages of the first 64 KB out of its tables: the same
; page 1 MB up, through FFFF:, takes each one's slot, and the evictions that follow push them
; out of the spare ones too.
evict:  push ds
        push es
        xor ax, ax
        mov ds, ax
        dec ax
        mov es, ax
        xor bx, bx
        mov cx, 16
.page:  mov al, [bx]
        mov al, [es:bx + 10h]
        add bx, 1000h
        loop .page
        pop es
        pop ds
        ret

; 16 KB from AX:0 to the file.
save:   push ax
        mov ah, 3Ch
        xor cx, cx
        mov dx, name
        int 21h
        mov bx, ax
        pop ax
        push ds
        mov ds, ax
        mov ah, 40h
        mov cx, 4000h
        xor dx, dx
        int 21h
        pop ds
        mov ah, 3Eh
        int 21h
        ret

; The file's 16 KB to AX:DX.
restore: push ax
        push dx
        mov ax, 3D00h
        mov dx, name
        int 21h
        mov bx, ax
        pop dx
        pop ax
        push ds
        mov ds, ax
        mov ah, 3Fh
        mov cx, 4000h
        int 21h
        pop ds
        mov ah, 3Eh
        int 21h
        ret

; The routine (MOV AL, 'A' then RETF) to ES:2000h.
copy:   mov si, routine
        mov di, 2000h
        mov cx, 3
        rep movsb
        ret

putal:  mov dl, al
        mov ah, 02h
        int 21h
        ret

%include "dosio.inc"
routine: mov al, 'A'
        retf
entry   dw 2000h, 0
name    db 'PAGECODE.DAT', 0
        times 2000h db 0            ; pages away from the code above
own:    mov al, 'F'
        ret
owndata db 0
