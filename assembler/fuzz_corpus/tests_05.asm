$width -5
line:letter number

No errors detected
Can't open nothere.asm
mov c,acc.7
movc a,@a+dptr
inc r3
add a,#11H
addc a,r5
anl a,0D0H
xrl a,r5
mov p2,p0
subb a,r5
cjne @r0,#0C0H,$+3
xch a,r6
mov a,@r0
mov r6,a
mov @r0,#-2
anl r0,a
movx @r0,b
jmp $+3
12 mod 5 * 2
5 ne 5
5 '+' 3

6 errors

:070000004142001234000030
:02000A00030AE7
:02002000000AD4
:00000101FE
r0 ,a
inc {d}
orl {d},#{imm}
jnz {rel}
mov {rn},a
movx {ri},a
abcdefghijklmnopq: nop
i2
acc: db 1
after: db 2
 dw after
 db ,
 end
