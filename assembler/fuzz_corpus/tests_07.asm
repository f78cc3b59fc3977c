$length 5
true if

No errors detected
Can't create prog.lst
inc dptr
jmp @a+dptr
inc r5
add a,@r0
addc a,r7
anl a,@r1
xrl a,r7
mov dpl,@r1
subb a,r7
cjne r0,#0,$-97
pop b
mov a,r0
mov c,flag
push 300
xrl c,/cy
xch a,c
jmp nowhere
1 + 8 shr 1
low 0ABCDH
count + 1
Page   1
Bee
B    0002 x: db 300
E,5  0003  dw nowhere

2 errors
Object file size: 4 bytes
Program entry address: 0000 (Hex)
,#1
inc {rn}
orl a,{d}
jmp @a+dptr
cpl c
  |  
my$x: nop
i1
i2
x: db 1
x: db 2
 dw x
 db 'aéz'
 end
