; Writes its command tail, after the blank that follows the name, through INT 29h, the
; console device's fast output, one byte at a time.
        org 100h
        mov cl, [80h]
        xor ch, ch
        jcxz .done
        dec cx
        jcxz .done
        mov si, 82h
.next:  lodsb
        int 29h
        loop .next
.done:  mov ax, 4C00h
        int 21h
