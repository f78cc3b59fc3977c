$length 1000
skipped condition

2 errors
Object file size: 4 bytes
 db 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20
add a,@r1
push acc
acall 00E0H
add a,r2
orl 0A0H,#0F0H
anl a,r3
jmp @a+dptr
mov 43H,r3
inc dptr
cjne r4,#4,$-93
da a
mov a,r4
clr 30H
djnz var,$
div a
mov r0,r1
call 0700H
-7 / 2
300 * 300
(5 +)
Page   7
Object file size: 11 bytes
' && (
dec {rn}
anl {d},#{imm}
mul ab
clr a
sdas8051 -o prog.asm && sdld -i prog.ihx prog.rel
  Foo + 0FFh*(3) $ 'a'
bare
 org 100H
 db 1
start: org timer0
 db 2
 org start + 10H
 db 3
 org start+10H
 db 4
 org (start-1)
 db 5
 dw 1234H,5
 end
