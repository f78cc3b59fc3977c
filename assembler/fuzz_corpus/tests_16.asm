$length 30
$endif
 db 1

1 error
 dw x
anl c,20H.1
mov cy,a
dec @r0
add a,r7
orl a,r0
jz $+129
mov r0,#0
mov dptr,#0FEDCH
mov r1,71H
ajmp 0616H
djnz r1,$-1
acall 07E7H
mov a,var + 1
sjmp $+129
cjne @r0,30H,$
mov a,@a+dptr
 jmp ahead
0F000H shr 12
2 gt 3
7 / 0
   3	
:0A00000000010203040506070809C9
:03000500A0A1A215
:00000001FF
	.area CODE (ABS)
add a,#{imm}
xrl {d},a
mov {d},{s}
cjne {ri},#{imm},{rel}
(Simulated (\d+) ticks)
a: db 1
+x: db 1

*** Incorrect (forward?) reference at line 
 ds 10
x: db 1
 ds -5
y: db 2
 end
