; SPDX-License-Identifier: MIT
; serial_echo.asm - sends back every byte received on the serial port.
;
; Board: AT89S53 (or AT89S8252) with an 11.0592 MHz crystal, TXD and RXD
; through a MAX232 to the PC's serial port. Set the terminal to 9600 baud,
; 8 data bits, no parity, 1 stop bit.
;
; Timer 1 in mode 2 (8-bit auto-reload) makes the baud clock: with SMOD at 0
; the rate is 11059200 / 12 / 32 / (256 - TH1), so TH1 = 0FDH gives 9600.
; The serial port runs in mode 1 (8 bits, variable rate) with the receiver on.
;
; Everything happens in the serial interrupt. A received byte goes into a
; 16-byte ring; whenever the transmitter is free the oldest byte of the ring
; goes out. The ring matters: a byte arrives every 10 bit times, but the
; transmitter may start up to one bit time late, so writing SBUF straight
; from the receive path would sooner or later overwrite a byte still being
; sent.
;
; Assemble:  korax -l serial_echo
; Program:   dp53 serial_echo.hex

$title "Serial echo, 9600 baud"

baud    equ     0FDH            ; timer 1 reload for 9600 baud at 11.0592 MHz
ringlen equ     16              ; a power of two: the index wraps with anl

; Internal RAM
head    equ     30H             ; where the next received byte goes
tail    equ     31H             ; the next byte to send
rxcount equ     32H             ; bytes received since reset (wraps)
lost    equ     33H             ; bytes dropped because the ring was full
ring    equ     40H             ; the ring itself, 40H to 4FH
busy    bit     20H.0           ; the transmitter is sending a byte

; Vectors
        org     reset
        ljmp    start

        org     sint
        ljmp    serial

; Main program: set up the port and the baud clock, then sleep.
        org     30H
start:  mov     sp,#5FH         ; stack above the ring
        clr     a
        mov     head,a
        mov     tail,a
        mov     rxcount,a
        mov     lost,a
        clr     busy
        mov     tmod,#20H       ; timer 1: mode 2, timer; timer 0 unused
        mov     th1,#baud
        mov     tl1,#baud
        setb    tr1
        mov     scon,#50H       ; mode 1, receiver on, RI and TI clear
        setb    es              ; enable the serial interrupt
        setb    ea
idle:   orl     pcon,#01H       ; idle mode: the serial port keeps running
        sjmp    idle

; Serial interrupt: RI and TI share it, so look at both every time.
serial: push    psw
        push    acc
        setb    rs0             ; register bank 1, so r0 of the main program is kept
        jnb     ri,sent
        clr     ri
        inc     rxcount
        mov     a,head          ; the place after head; equal to tail = ring full
        inc     a
        anl     a,#ringlen-1
        cjne    a,tail,store
        inc     lost            ; full: drop the byte
        sjmp    sent
store:  xch     a,head          ; head moves on, a = the place for this byte
        add     a,#ring
        mov     r0,a
        mov     @r0,sbuf
sent:   jnb     ti,kick
        clr     ti              ; the byte in SBUF has gone out
        clr     busy
kick:   jb      busy,done       ; still sending: the next TI comes back here
        mov     a,tail
        cjne    a,head,send
        sjmp    done            ; ring empty
send:   add     a,#ring
        mov     r0,a
        mov     sbuf,@r0        ; start sending the oldest byte
        setb    busy
        mov     a,tail
        inc     a
        anl     a,#ringlen-1
        mov     tail,a
done:   pop     acc
        pop     psw
        reti

        end     start
