; SPDX-License-Identifier: MIT
; hello.asm - greets the terminal on the serial port, once after reset.
;
; Board: AT89S53 (or AT89S8252) with an 11.0592 MHz crystal, TXD through a
; MAX232 to the PC's serial port; terminal at 9600 baud, 8N1.
;
; The serial routines live in uart.inc, read in with $include where code may
; go. Keep uart.inc in the same folder: korax looks for it in the current
; folder and adds the extension .inc itself.
;
; Assemble:  korax -l hello     (in the listing, a + in front of the line
;                                number marks the lines read from uart.inc)
; Program:   dp53 hello.hex

$title "Hello on the serial port"

cr      equ     13
lf      equ     10

        org     reset
        ljmp    start

        org     30H
$include "uart"

start:  mov     sp,#5FH
        call    UartInit
        mov     dptr,#greeting
        call    UartPrint
idle:   orl     pcon,#01H       ; nothing left to do: idle for good
        sjmp    idle

greeting:
        db      "Hello from KORAX!", cr, lf, 0

        end     start
