$include "defs"
 db 99

Pass: 1 
the passes disagree on the size
cjne a,#10,$
inc a
dec r4
addc a,@r0
orl a,r6
xrl a,@r0
mov r6,#60
subb a,@r0
mov r7,77H
xch a,@r1
djnz r7,$-7
mov @r1,a
mov dptr,#var
ajmp 0F00H
jmp @a+pc
jmp $+2
set symbol that moves to another page
2 ^ 0
2 le 2
xyz, 7/0
     0108 090A
:0001FF01FF
rr a
addc a,{ri}
orl c,{bit}
mov {ri},{d}
xch a,{rn}
' running_light.hex
next
acc equ 5
 db ""
 end
