$title Monitor
errors skipped
 db 7

1 error
Object file size: 2 bytes
Program entry address: 0001
xrl c,cy
MOV A,@R1
dec @r1
jnb 2FH.7,$-57
orl a,r1
ajmp 0313H
mov r1,#10
acall 04E4H
mov r2,72H
clr 21H.5
djnz r2,$-2
movx @r0,a
mov a,var-1
jnb ri,$+131
cjne r3,a,$
mov 20H.8,c
 call far
7000H shr 12
2 gt 2
1 + (2
   4	yy
ds gap
	.org 0x%04X
add a,{d}
xrl {d},#{imm}
mov {d},{ri}
cjne {rn},#{imm},{rel}
(
0x30\s+([0-9a-f]{2}) ([0-9a-f]{2}) ([0-9a-f]{2}))
one
twothree
four
lab: 5
 db 'AB',0,"C"
 ds 10
x: db 1
 end
