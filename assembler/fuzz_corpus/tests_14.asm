 -> 
$else
 db 1
$endif
 db 2

No errors detected
 org later
anl 30H,#0FH
cjne @r0,#-1,$
dec a
add a,r5
orl a,@r0
anl a,r6
mov @r0,#80H
mov 46H,r6
mov @r1,tl1
cjne r7,#7,$-90
xchd a,@r1
mov a,r7
jbc flag,$
sjmp $-126
setb a
mov a ,r0
 org 100H
far: nop
 org 4E0H
near: nop
 org 540H
 jmp near
1 shl 15
0FFH xor 0FH
(5 5)


:03010000010203F6
:020200000405F3
:00000001FF
 org 0%04XH
jb {bit},{rel}
anl a,{ri}
mov {ri},#{imm}
cjne a,#{imm},{rel}
step 1000000
dump iram 0x30 0x32
dump sfr 0x90 0x90
quit
 "defs"

   	
 ; comment
here:
  there:  ; c
 ds later
later:
 dw
 end
