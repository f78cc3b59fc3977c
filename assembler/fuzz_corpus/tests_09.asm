$length -3
inner false in true branch

No errors detected
Can't open include file: missing.inc
inc @r0
movx @r1,a
inc r7
add a,r0
ajmp 0212H
anl a,r1
acall 03E3H
mov 41H,r1
ajmp 0515H
cjne r2,#2,$-95
setb ea
mov a,r2
mov cy,c
cjne @r1,#256,$
orl a 30H
mov c,#1
call $+2
2 * 3 mod 4
- 1
; comment
Page   2
Aye
B    0005  db 400
B    0006  db k1, 300

2 errors
Object file size: 5 bytes
Program entry address: 0000 (Hex)
 >/dev/null 2>&1
dec {d}
orl a,{rn}
movc a,@a+dptr
clr {bit}
as31 -Fhex -Oprog.hex prog.asm
Label+3 ; c
m1
x set later
 dw x
 db 1,2
later:
 db 'xy
 end
