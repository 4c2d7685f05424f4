; A 32-bit offset past the segment's 64 KB, which a 386 in real mode refuses.
        org 100h
        mov ebx, 12345678h
        mov al, [ebx]
        mov ax, 4C00h
        int 21h
