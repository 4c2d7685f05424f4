; Writes its command tail, after the blank that follows the name, to the console (handle 1):
; a way to put any bytes but CR through the console device.
        org 100h
        mov cl, [80h]
        xor ch, ch
        jcxz .done
        dec cx
        jcxz .done
        mov dx, 82h
        mov bx, 1
        mov ah, 40h
        int 21h
.done:  mov ax, 4C00h
        int 21h
