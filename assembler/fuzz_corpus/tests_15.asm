$width 80
endif without if

2 errors
reference at line 40001
orl c,/cy
cjne r0,#-1,$
dec 7FH
add a,r6
orl a,@r1
anl a,r7
mov @r1,#81H
mov 47H,r7
mov r0,70H
push psw
djnz r0,$
movx @dptr,a
jb c,$
sjmp $-127
setb r1
mov r0 ,a
 jmp far
8000H shr 15
3 gt 2
7 mod 0
yy
org back into written bytes
	.org 0x%04X
jnb {bit},{rel}
anl a,{rn}
mov {rn},#{imm}
cjne a,{d},{rel}
timeout 120 s51 -t 8051 -X 12M running_light.hex <commands
"ab"; c
5 db 1
 db 0

 ds 1/0
 dw -1
 end
