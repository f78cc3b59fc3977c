$width xyz
false if

:0400000001021234B3
:00000001FF
Can't create prog.hex
mov p1.0,c
movc a,@a+pc
inc r4
add a,21H
addc a,r6
anl a,@r0
xrl a,r6
mov dpl,@r0
subb a,r6
cjne @r1,#0C1H,$+23
xch a,r7
mov a,@r1
mov r7,a
mov 300,a
orl 30H,r0
xch a,#1
jmp 7FF0H
8 shr 1 + 1
high 0ABCDH
(5 ')'

8051 Cross-Assembler (1.3)   (c) 1988-1993 Korax Kit Workshop          
 db 99
 ,a
inc {ri}
orl a,#{imm}
sjmp {rel}
cpl {bit}
No errors detected
abcdefghijklmno$p: nop
m3
 db 0
LOOP: db 1
mov: db 2
 dw loop, MOV, Loop
 DB 7 ; seven
 end
