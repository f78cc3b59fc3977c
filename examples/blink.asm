; SPDX-License-Identifier: MIT
; blink.asm: toggles LEDs on P1.0 and P1.1 alternately, about twice a
; second with a 12 MHz crystal. blink.hex holds its code (32 bytes).
        org     0000h
        ljmp    start
        org     0030h
start:  mov     sp,#2fh
        clr     p1.0
        setb    p1.1
loop:   cpl     p1.0
        cpl     p1.1
        mov     r5,#2
        lcall   delay
        sjmp    loop
; delay: about r5 x 125 ms
delay:  mov     r6,#250
d1:     mov     r7,#250
d2:     djnz    r7,d2
        djnz    r6,d1
        djnz    r5,delay
        ret
        end
