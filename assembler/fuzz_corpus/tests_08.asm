$length 10
inner true stays skipped

No errors detected

*** Incorrect (forward?) reference at line 2
dec dptr
movx a,@dptr
inc r6
add a,@r1
jc $+7
anl a,r0
jnz $-126
mov 40H,r0
orl c,/p
cjne r1,#1,$-96
acall 06E6H
mov a,r1
mov flag,c
cjne a,#-1,$
anl c,#1
xchd a,r0
call $
10 - 2 - 3 xor 1
not 0
r8 * 2
Page   1
Later
k1 equ 5
 db k1
 db 400
command -v 
dec a
orl a,{ri}
movc a,@a+pc
cpl a
as31 is not installed
@A+DPTR, x
m1
x set 1
 db x
x set x+1
x set x+1
 db x
x equ 5
 db 'abc
 db "de
next: db 1
 dw next
 end
