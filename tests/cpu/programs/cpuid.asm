; What a 386-class program checks first: FLAGS bits 12-14 settable in real mode (F202h pushed
; reads back 7202h), the ID flag toggling so CPUID exists, CPUID's vendor, and memory above
; 1 MB wrapping to the bottom (FFFF:0010 is 0000:0000).
        org 100h
        push 0F202h
        popf
        pushf
        pop ax
        mov dx, flags
        call say
        call hex16
        call nl
        pushfd
        pop eax
        mov ecx, eax
        xor eax, 200000h
        push eax
        popfd
        pushfd
        pop eax
        xor eax, ecx
        mov dx, noid
        test eax, 200000h
        jz .said
        xor eax, eax
        cpuid
        mov [vendor], ebx
        mov [vendor + 4], edx
        mov [vendor + 8], ecx
        mov dx, hascpu
.said:  call say
        call nl
        push ds
        mov ax, 0FFFFh
        mov ds, ax
        mov ax, [0010h]
        xor bx, bx
        mov ds, bx
        cmp ax, [0000h]
        pop ds
        mov dx, wraps
        je .wrap
        mov dx, nowrap
.wrap:  call say
        call nl
        mov ax, 4C00h
        int 21h
%include "dosio.inc"
flags   db 'flags $'
noid    db 'no CPUID$'
hascpu  db 'cpuid '
vendor  db '            $'
wraps   db 'wraps$'
nowrap  db 'does not wrap$'
