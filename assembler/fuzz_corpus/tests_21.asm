$include "abcdefghijklmnopqrstu"
 db 1
$include "inner"
 db 2

Processing line:
10
 org %05XH
djnz r2,$
rr a
dec r3
addc a,0E0H
orl a,r5
xrl a,0D0H
mov r5,#50
subb a,80H
mov r6,76H
xch a,@r0
djnz r6,$-6
mov @r0,a
mov r0,acc
acall 0800H
djnz @r0,$
jmp $
set symbol that moves forward
1 shl 256
1 ge 2
7 @r0
Page   1
:00012301DB
lcall {a16}
addc a,{d}
xrl a,{rn}
mov c,{bit}
xch a,{ri}
SPI_PORT=sim:flash.bin '
xxx
x foo 5
 db ''
 end
