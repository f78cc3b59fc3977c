; SPDX-License-Identifier: MIT
; hex_display.asm - shows the byte set on eight switches as two hexadecimal
; digits on two seven-segment displays.
;
; Board: AT89S53 (or AT89S8252), any crystal. Eight switches pull the pins
; of P3 to ground (a closed switch reads 0). Two common-anode displays hang
; on P1 (high digit) and P2 (low digit), segment a on bit 0 up to segment g
; on bit 6 and the decimal point on bit 7; a pin at 0 lights its segment.
; P3 also carries RXD, TXD and the interrupt inputs; this program uses none
; of them, so all eight pins are free for the switches.
;
; The segment patterns come from a table in code memory, read with
; movc a,@a+dptr: DPTR holds the table's address and A the digit.
;
; Assemble:  korax -l hex_display
; Program:   dp53 hex_display.hex

$title "Switches on P3 as hex digits on P1/P2"

        org     reset
        ljmp    start

        org     30H
start:  mov     p3,#0FFH        ; all latches at 1: the pins work as inputs
        mov     dptr,#segments
show:   mov     a,p3            ; read the switches (the pins, not the latch)
        mov     r7,a
        swap    a               ; high digit first
        anl     a,#0FH
        movc    a,@a+dptr
        mov     p1,a
        mov     a,r7
        anl     a,#0FH
        movc    a,@a+dptr
        mov     p2,a
        sjmp    show            ; follow the switches for ever

; Segment patterns of the digits 0 to F, active low (common anode):
; bit 0 = a (top), 1 = b, 2 = c, 3 = d (bottom), 4 = e, 5 = f, 6 = g (middle).
;
;        a
;      f   b
;        g
;      e   c
;        d
;
segments:
        db      0C0H, 0F9H, 0A4H, 0B0H  ; 0 1 2 3
        db      099H, 092H, 082H, 0F8H  ; 4 5 6 7
        db      080H, 090H, 088H, 083H  ; 8 9 A b
        db      0C6H, 0A1H, 086H, 08EH  ; C d E F

        end     start
