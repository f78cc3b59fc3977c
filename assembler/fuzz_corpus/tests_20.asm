$include defs
 db 7
: db 1
%02X 
sjmp $+130
ljmp 1234H
dec r2
addc a,#99H
orl a,r4
xrl a,#3CH
mov r4,#40
subb a,#0FFH
mov r5,75H
xch a,th1
djnz r5,$-5
mov scon,a
mov a,psw.3
acall 0800H
djnz a,$
sjmp nowhere
label behind an org that moves back
4000H shr 20
2 ge 2
5 # 3
     0100 01020304     9	 db 1,2,3,4,5,6,7,8,9,10
     0104 05060708
:00000001FF
ljmp {a16}
addc a,#{imm}
xrl a,{ri}
mov {bit},c
xch a,{d}
srec_cat (srecord) is not installed

next
x db 5
 db '''
loop: djnz r7,loop
LOOP:DJNZ R7,LOOP
 end
