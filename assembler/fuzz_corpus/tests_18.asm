$title "not closed

No errors detected

No errors detected

:020000000000FE
:00000101FE
anl a,c
Mov a,@R1
dec r0
acall 01E1H
orl a,r2
xrl 45H,a
mov r2,#20
mov p3.5,c
mov r3,73H
clr c
djnz r3,$-3
movx @r1,a
mov a,var+1
djnz r0,$-130
cjne a,@r0,$
jb 30H.1,$
 call ahead
1 shl 16
2 lt 3
5 )
 db 300
:020000000102FB
:0100060003F6
:00000001FF
ajmp {a11}
add a,{ri}
xrl a,#{imm}
mov {d},{rn}
push {d}
(0x90 P1:\s+0b[01]+ 0x([0-9a-f]{2}))
one
lab: ,db 1
 db 'A'
 dw fwd
 db high fwd, low fwd
fwd: db 0
 end
