; Asks for a function the machine does not have (create a temporary file).
        org 100h
        mov ah, 5Ah
        int 21h
        mov ax, 4C00h
        int 21h
