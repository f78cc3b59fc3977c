$width 300
$title "Third
Program entry address: 

Symbol table space: 16 bytes
mov 30H,40H
jb acc.3,$
inc r1
ajmp 0111H
addc a,r3
anl 0A0H,#0F0H
xrl a,r3
movc a,@a+pc
subb a,r3
cjne a,#55H,$+13
xch a,r4
clr a
mov r4,a
mov a,#300
add a,c
movx r0,a
jmp 07FFH
high 1234H + 1
3 ^ 3
8000H / -1
8051 Cross-Assembler
Invocation: KORAX [-lcnd] file_name[.asm]
  where: 
        l = make a listing 
        c = include a symbol cross reference
        n = don't make an object file
        d = be verbose

var + 1,x
da a
subb a,{rn}
jnc {rel}
mov {d},a
movx a,{ri}
x,  y
m2
bit 5 ; db 7
 db 1 , 2
 end
