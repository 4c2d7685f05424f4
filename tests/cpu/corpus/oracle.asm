; Runs one program of the corpus the same way on both machines and writes down what it left:
; ORACLE [/K] NAME.EXT rest sets mode 3 (unless /K) and gives NAME.EXT the tail " rest"
; (exactly what followed the name, as COMMAND.COM does) and FCBs parsed from it with 29h.
; Before the run, the keys in KEYS.BIN (pairs of character and scan code) go into the BIOS
; keyboard buffer, and those it cannot hold come through INT 16h as it empties; STDIN.TXT
; when present becomes handle 0 and STDOUT.LOG when present handle 1. After it, SCREEN.DMP
; holds the video mode, columns, last row, cursor column and row, the exit code and how the
; program ended (4Dh's AL and AH), the error of 4B00h (0 when it ran), then the text page's
; cells.
        org 100h
        mov sp, stacktop
        mov ah, 4Ah              ; keep only this program, so the child gets the rest
        mov bx, (stacktop - $$ + 100h + 15) / 16
        int 21h

        mov si, 81h              ; /K first keeps the screen as the machine started it
.lead:  lodsb
        cmp al, ' '
        je .lead
        cmp al, '/'
        jne .mode
        lodsw
        mov byte [keep], 1
        jmp .lead
.mode:  cmp byte [keep], 0
        jne .named0
        push ax
        mov ax, 0003h            ; otherwise a cleared 80 x 25 screen, as CLS leaves it
        int 10h
        pop ax
.named0:
        mov di, progname         ; the name: up to the first blank or the end
.name:  cmp al, 13
        je .named
        cmp al, ' '
        je .named
        stosb
        lodsb
        jmp .name
.named: mov byte [di], 0
        dec si                   ; the tail starts at that blank, whatever follows it
        mov di, tail + 1
        xor cx, cx
.tail:  lodsb
        stosb
        cmp al, 13
        je .tailed
        inc cx
        jmp .tail
.tailed:
        mov [tail], cl

        mov si, tail + 1         ; FCBs as COMMAND.COM fills them
        push cs
        pop es
        mov di, fcb1
        mov ax, 2901h
        int 21h
        mov di, fcb2
        mov ax, 2901h
        int 21h

        mov ax, 3D00h            ; keys for the keyboard buffer
        mov dx, keysname
        int 21h
        jc .nokeys
        mov bx, ax
        mov ah, 3Fh
        mov cx, keysend - keys
        mov dx, keys
        int 21h
        jnc .got
        xor ax, ax               ; none, when they cannot be read
.got:   and al, 0FEh
        add ax, keys
        mov [keysat], ax         ; the end of the queue, for now
        mov si, keys
.key:   cmp si, [keysat]         ; as many as the BIOS buffer holds
        jae .keysread
        mov cx, [si]             ; the character in CL, its scan code in CH
        mov ah, 05h
        int 16h
        or al, al
        jnz .keysread
        add si, 2
        jmp .key
.keysread:
        xchg si, [keysat]        ; the queue is what did not fit
        mov [keysend_], si
        mov ah, 3Eh
        int 21h
        mov ax, 3516h            ; and comes through a hook when the buffer is empty
        int 21h
        mov [old16], bx
        mov [old16 + 2], es
        mov ax, 2516h
        mov dx, hook16
        int 21h
        push cs
        pop es
.nokeys:
        mov ax, 3D00h
        mov dx, inname
        xor cx, cx
        call redirect
        mov ax, 3D01h
        mov dx, outname
        mov cx, 1
        call redirect

        mov [tailseg], cs
        mov [fcb1seg], cs
        mov [fcb2seg], cs
        mov [savedsp], sp
        mov ax, 4B00h
        mov dx, progname
        mov bx, block
        push cs
        pop es
        int 21h
        cli
        mov sp, cs:[savedsp]
        mov bx, cs
        mov ss, bx
        sti
        mov ds, bx
        mov es, bx
        push ds
        pushf
        push ax
        lds dx, [old16]          ; the keyboard as it was
        mov ax, ds
        or ax, dx
        jz .unhooked
        mov ax, 2516h
        int 21h
.unhooked:
        pop ax
        popf
        pop ds
        jnc .ran
        mov [header + 7], al
        jmp .dump
.ran:   mov ah, 4Dh
        int 21h
        mov [header + 5], ax

.dump:  push ds                  ; the BIOS's view of the screen
        xor ax, ax
        mov ds, ax
        mov al, [449h]
        mov cl, [44Ah]
        mov ch, [484h]
        mov bl, [462h]
        xor bh, bh
        shl bx, 1
        mov dx, [450h + bx]
        mov si, [44Eh]
        pop ds
        or ch, ch                ; a BIOS without the rows byte has 25 of them
        jnz .rows
        mov ch, 24
.rows:  mov [header], al
        mov [header + 1], cx
        mov [header + 3], dx
        mov [pageat], si

        mov ah, 3Ch              ; standard output may be the file itself: a handle of its own
        xor cx, cx
        mov dx, dumpname
        int 21h
        jc .end
        mov bx, ax
        mov ah, 40h
        mov cx, 8
        mov dx, header
        int 21h
        mov al, [header + 2]     ; rows times columns times two bytes
        inc al
        mul byte [header + 1]
        shl ax, 1
        mov cx, ax
        mov dx, [pageat]
        push ds
        mov ax, 0B800h
        mov ds, ax
        mov ah, 40h
        int 21h
        pop ds
        mov ah, 3Eh
        int 21h
.end:   mov ax, 4C00h
        int 21h

; INT 16h for a program that reads more keys than the BIOS buffer held: once the buffer is
; empty, reads (00h, 10h) and peeks (01h, 11h) get the queue's next key.
hook16: cmp ah, 00h
        je .read
        cmp ah, 10h
        je .read
        cmp ah, 01h
        je .peek
        cmp ah, 11h
        je .peek
.chain: jmp far [cs:old16]
.peek:  pushf
        call far [cs:old16]
        jnz .done                ; the buffer has one
        push si
        mov si, [cs:keysat]
        cmp si, [cs:keysend_]
        jae .none                ; ZF stays set: no key
        mov ax, [cs:si]
        or si, si                ; ZF clear: a key
.none:  pop si
.done:  retf 2
.read:  push ax
        inc ah
        pushf
        call far [cs:old16]
        pop ax
        jnz .chain
        push si
        mov si, [cs:keysat]
        cmp si, [cs:keysend_]
        jae .empty
        mov ax, [cs:si]
        add word [cs:keysat], 2
        pop si
        iret
.empty: pop si
        jmp .chain

; Opens the file at DX with the mode in AL and makes it handle CX; nothing when it is absent.
redirect:
        push cx
        mov ah, 3Dh
        int 21h
        pop cx
        jc .none
        mov bx, ax
        mov ah, 46h
        int 21h
        mov ah, 3Eh
        int 21h
.none:  ret

keysname db 'KEYS.BIN', 0
inname   db 'STDIN.TXT', 0
outname  db 'STDOUT.LOG', 0
dumpname db 'SCREEN.DMP', 0
header   times 8 db 0
keep     db 0
pageat   dw 0
savedsp  dw 0
block    dw 0                    ; the environment: a copy of this one
         dw tail
tailseg  dw 0
         dw fcb1
fcb1seg  dw 0
         dw fcb2
fcb2seg  dw 0
progname times 80 db 0
tail     times 130 db 0
fcb1     times 37 db 0
fcb2     times 37 db 0
old16    dd 0
keysat   dw 0
keysend_ dw 0
keys     times 1024 db 0
keysend:
         times 256 db 0
stacktop:
