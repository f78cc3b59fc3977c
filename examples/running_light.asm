; SPDX-License-Identifier: MIT
; running_light.asm - running light on the eight LEDs of port 1.
;
; Board: AT89S53 (or AT89S8252) with a 12 MHz crystal, one machine cycle is
; 1 us. The LEDs sit between +5 V and the pins of P1 through resistors, so a
; pin at 0 lights its LED.
;
; Timer 0 runs in mode 1 (16 bits) and interrupts every 10 ms. Every 50th
; tick (half a second) the interrupt routine moves the lit LED one place up
; and counts the step in STEPS; the main program only sleeps in idle mode.
;
; Assemble:  korax -l running_light   (writes running_light.hex and .lst)
; Program:   dp53 running_light.hex

$title "Running light on P1"

reload  equ     0-10000         ; timer 0 counts up from here: 10000 cycles
ticks   equ     50              ; ticks per step of the light

; Internal RAM
count   equ     30H             ; ticks left until the next step
steps   equ     31H             ; steps made since reset
pattern equ     32H             ; the P1 pattern, one bit at 0

; Vectors
        org     reset
        ljmp    start

        org     timer0
        ljmp    tick

; Main program
        org     40H
start:  mov     sp,#5FH         ; stack above the variables
        mov     pattern,#0FEH   ; LED 0 on
        mov     p1,pattern
        mov     count,#ticks
        mov     steps,#0
        mov     tmod,#01H       ; timer 0: mode 1, gate off, timer
        mov     th0,#high reload
        mov     tl0,#low reload
        setb    et0             ; enable the timer 0 interrupt
        setb    ea
        setb    tr0             ; start timer 0
idle:   orl     pcon,#01H       ; idle until the next interrupt
        sjmp    idle

; Timer 0 interrupt: reload, count down, and every 50 ticks move the light.
tick:   push    psw
        push    acc
        clr     tr0             ; reload the 16-bit counter while stopped
        mov     th0,#high reload
        mov     tl0,#low reload
        setb    tr0
        djnz    count,done
        mov     count,#ticks
        mov     a,pattern
        rl      a               ; next LED; the lit bit wraps from 7 to 0
        mov     pattern,a
        mov     p1,a
        inc     steps
done:   pop     acc
        pop     psw
        reti

        end     start
