$length 0
three levels
Page   1

No errors detected
dec 30H
push b
jbc tf0,$-57
add a,r1
orl 45H,a
anl a,r2
orl c,ov
mov 42H,r2
mov c,rs1
cjne r3,#3,$-94
setb c
mov a,r3
mov 30H,cy
anl 30H,#-1
swap r0
mov a,a
call $+3
7 / 2
0FFFFH + 2
5 +
8051 Cross-Assembler (1.3)   (c) 1988-1993 Korax Kit Workshop

*** Incorrect (forward?) reference at line 2
cd '
dec {ri}
anl {d},a
div ab
clr c
sdas8051/sdld are not installed
MOV	a
inc
a1 equ b1+1
b1 equ 5
c1 equ b1*2
flag bit 20H.3
k equ 1
k equ 2
here equ $
bad bit 30H.1
 db a1, c1, flag, k
 db 
 end
