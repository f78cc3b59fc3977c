$width xyz
else without if

No errors detected
Object file size: 40000 bytes
subb a,#300
push a
rrc a
add a,r4
orl a,0D0H
anl a,r5
mov sp,#5FH
mov 45H,r5
mov @r0,tl1
cjne r6,#6,$-91
xchd a,@r0
mov a,r6
cpl p1.7
lcall 0FFFFH
cpl ab
mov dptr,a
call nowhere
7 mod -2
0F0H or 0FH
5 5
Page   8
prog.asm
two orgs
 2>&1
jbc {bit},{rel}
anl a,{d}
mov {d},#{imm}
setb c
s51 (sdcc-ucsim) is not installed
"Monitor" rest
Can't open include file: nothere.inc
 org
 dw 'A'
 end
