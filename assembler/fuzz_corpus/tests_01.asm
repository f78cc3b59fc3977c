$nowidth 100
$title "Second"
Object file size: 

Pass: 2 
mov @r1,a
rl b
inc @r1
dec r7
addc a,r1
acall 02E2H
xrl a,r1
ajmp 0414H
subb a,r1
cpl ex1
xch a,r2
movx a,@r0
mov r2,a
mov a,  r3
add b,#1
movc a,@a+r0
jmp 0700H
2 ^ 3 ^ 2
2 ^ -3
0FFFFH gt 1
]
 actual:   [
' && srec_cat 
:010000002CD3
:00000001FF
rlc a
subb a,{d}
anl c,/{bit}
mov a,{ri}
djnz {rn},{rel}
a 	 b
m1
m2
m3
lab: set 5
 db -1
 end
