; A diskette through INT 13h: reset, the drive's parameters and type, the boot sector
; (written to BOOT.BIN) and checksums of whole tracks, and with "X" in the command tail the
; reads that must fail; a verify, and the last sector written and read back;
; then the same diskette through DOS: its free space and a file on it.
        org 100h
        mov dx, t_reset
        call say
        xor ax, ax
        xor dx, dx
        int 13h
        call bios
        mov dx, t_params
        call say
        push es                     ; the BIOS points ES:DI at its parameter table
        mov ah, 08h
        xor dx, dx
        int 13h
        pop es
        push dx
        push cx
        push bx
        call bios
        pop ax
        call hex8                   ; BL, the drive type
        call blank
        pop ax
        call hex16                  ; CX, the last cylinder and sector
        call blank
        pop ax
        call hex16                  ; DH DL, the last head and the drive count
        call nl
        mov dx, t_boot
        call say
        mov ax, 0201h
        mov cx, 0001h
        xor dx, dx
        mov bx, buffer
        int 13h
        call bios
        mov ah, 3Ch
        xor cx, cx
        mov dx, bootname
        int 21h
        jc .tracks
        mov bx, ax
        mov ah, 40h
        mov cx, 512
        mov dx, buffer
        int 21h
        mov ah, 3Eh
        int 21h
.tracks: mov si, reads
.read:  lodsw                       ; sectors, CX, DX
        or ax, ax
        jnz .next
        cmp byte [82h], 'X'
        jne .dos
        mov byte [82h], 0
        jmp .read
.next:
        mov [count], al
        mov dx, t_read
        call say
        call hex8
        call blank
        lodsw
        mov cx, ax
        call hex16
        call blank
        lodsw
        mov dx, ax
        call hex16
        call blank
        mov ah, 02h
        mov al, [count]
        mov bx, buffer
        push si
        int 13h
        pop si
        pushf
        call bios
        popf
        jc .read
        mov dx, t_sum
        call say
        call checksum
        call hex16
        call nl
        jmp .read
.dos:   mov dx, t_verify
        call say
        mov ax, 0412h               ; all of track 0, head 0
        mov cx, 0001h
        xor dx, dx
        int 13h
        call bios
        mov di, buffer              ; the last sector, filled with its own numbers
        mov cx, 512
        xor al, al
.fill:  stosb
        inc al
        loop .fill
        mov dx, t_write
        call say
        mov ax, 0301h
        mov cx, 4F12h
        mov dx, 0100h
        mov bx, buffer
        int 13h
        call bios
        mov di, buffer
        mov cx, 512
        xor al, al
        rep stosb
        mov ax, 0201h               ; and back
        mov cx, 4F12h
        mov dx, 0100h
        mov bx, buffer
        int 13h
        mov byte [count], 1
        mov dx, t_sum
        call say
        call checksum
        call hex16
        call nl
        mov dx, t_status
        call say
        mov ah, 01h
        xor dx, dx
        int 13h
        call bios
        mov dx, t_space
        call say
        mov ah, 36h
        mov dl, 1
        int 21h
        push dx
        push cx
        push bx
        call hex16
        call blank
        pop ax
        call hex16
        call blank
        pop ax
        call hex16
        call blank
        pop ax
        call hex16
        call nl
        mov ax, 3D00h
        mov dx, dataname
        int 21h
        jc .end
        mov bx, ax
        mov ah, 3Fh
        mov cx, 512
        mov dx, buffer
        int 21h
        mov cx, ax
        mov ah, 40h
        mov bx, 1
        int 21h
.end:   mov ax, 4C00h
        int 21h

; Prints the BIOS's status: AH, and whether the carry flag said it failed.
bios:   pushf
        mov al, ah
        call hex8
        popf
        mov dl, '-'
        jnc .ok
        mov dl, '!'
.ok:    mov ah, 02h
        int 21h
        jmp nl

; AX: the 16-bit sum of the [count] sectors in the buffer.
checksum: push si
        xor ax, ax
        xor bh, bh
        mov bl, [count]
        shl bx, 9
        mov si, buffer
.add:   add al, [si]
        adc ah, 0
        inc si
        dec bx
        jnz .add
        pop si
        ret

%include "dosio.inc"
t_reset  db 'reset $'
t_params db 'parameters $'
t_boot   db 'boot sector $'
t_read   db 'read $'
t_sum    db '  sum $'
t_status db 'last status $'
t_verify db 'verify $'
t_write  db 'write the last sector $'
t_space  db 'free space $'
; sectors, CX (cylinder, sector), DX (head, drive): whole tracks and the last sector; then
; past the end of a track, past the last cylinder, and on a drive that is not there
reads    dw 18, 0001h, 0000h, 18, 0001h, 0100h, 1, 4F12h, 0100h, 0
         dw 1, 0013h, 0000h, 1, 5001h, 0000h, 1, 0001h, 0001h, 0
bootname db 'BOOT.BIN', 0
dataname db 'A:\DATA.TXT', 0
count    db 0
buffer   times 18 * 512 db 0
