$noeject extra words
failed condition is false

1 error
Object file size
; filler
add a ,#1
push 0E0H
lcall 0ABCDH
add a,r3
orl a,#3CH
anl a,r4
mov a,#0
mov 44H,r4
mul ab
cjne r5,#5,$-92
djnz 3AH,$+53
mov a,r5
setb flag
ljmp var
clr r0
mov @r0,@r1
call 0700H
-7 mod 2
0F0H and 3CH
5 + *
Thu. 10-Dec-1987 18:05

:10000000000102030405060708090A0B0C0D0E0F78
:0400100010111213A6
:00000001FF
) >
inc dptr
anl a,#{imm}
mov a,#{imm}
setb {bit}
No errors detected
x MOD 3 SHR High EQ le AND NOT andx
inc
 db 1
 org later
later:
 db 1,2,3
 dw $, $
 end
