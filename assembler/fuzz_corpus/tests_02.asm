$width 2*40
$title "Monitor"
 bytes

No errors detected
mov 30H,#0
mul a
inc r0
jb acc.3,$-57
addc a,r2
anl 45H,a
xrl a,r2
anl c,20H.0
subb a,r2
cpl c
xch a,r3
movx a,@r1
mov r3,a
mov A,R0
add acc,#1
movx a,r0
jmp 0800H
-2 ^ 2
2 ^ 16
8000H lt 7FFFH
listings differ
 -Intel -o image.bin -Binary >srec.out 2>&1
# var + 1 ,x
swap a
subb a,{ri}
jc {rel}
mov a,{rn}
movx a,@dptr
a 	 b
m1
equ 5 db 7
 db 'ab' ,1
 end
