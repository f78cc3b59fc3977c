$width 10
$title "
 (Hex)

Xref table space: 8 bytes
mov dptr,#1234H
jnb ri,$
inc r2
rl a
addc a,r4
anl a,#3CH
xrl a,r4
div ab
subb a,r4
cjne a,sbuf,$
xch a,r5
mov a,ie
mov r5,a
mov r0,#-1
addc a,dptr
movx a,30H
jmp 0700H
1 or 2 eq 3
5 eq 5
8000H mod -1
B    0004         db      300
E,5  0005         db      undefined
S,17 0006 $title  Monitor
C,2  0007 $foo
U    0008 nopp
I    0016 $include "more"

No errors detected
Object file size: 11 bytes
Program entry address: 0001 (Hex)
 + 1,x
inc a
orl {d},a
jz {rel}
mov {ri},a
movx @dptr,a
09.+$#:' 
i1
start nop
  movv a,b
 db 'A'+1, 'x'
 end
