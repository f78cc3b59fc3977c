$title "Monitor" and more
$include "outer"
 db 3

Symbol table space: 
mov a,#12H
ajmp 0700H
inc 7FH
dec r5
addc a,@r1
orl a,r7
xrl a,@r1
mov r7,#70
subb a,@r1
anl c,/it1
xch a,r0
movx a,@dptr
mov r0,a
mov a,#'A'
inc ab
jmp @a-dptr
jmp $-126
,  acc
2 ^ 1
3 le 2
listing differs at line 
Thu. 10-Dec-1987 18:45
:008000017F
rrc a
addc a,{rn}
orl c,/{bit}
mov {rn},{d}
xchd a,{ri}
srec_cat running_light.hex -Intel -fill 0xFF 0 0x3000 -o expected.bin -Binary
a
b
acc: db 1
 db "a'b"
 end
