; Never ends.
        org 100h
again:  jmp again
