$title "0123456789012345678901234567890123456789012345678"
 db 7

:0100000007F8
:00000001FF
var equ 30H
flag bit 20H.3
sjmp $
ajmp 0010H
dec r1
rlc a
orl a,r3
xrl 0A0H,#0F0H
mov r3,#30
movc a,@a+dptr
mov r4,74H
swap a
djnz r4,$-4
cpl a
mov a,(var-1)
acall 07FFH
cjne 30H,#1,$
mov a,nowhere
equ behind the jump
8000H shr 16
3 lt 2
5 , 6
 db 1,2,3,4,5,6,7,8,9,10
nothing generated
acall {a11}
add a,{rn}
xrl a,{d}
mov dptr,#{imm16}
pop {d}
 is not built
hidden
start nop
 db ''',1
 dw nowhere
 end
