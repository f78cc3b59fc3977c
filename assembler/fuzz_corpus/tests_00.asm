$  NOLIST
$title "Monitor"
Invocation: KORAX [-lcnd] file_name[.asm]
  where: 
        l = make a listing 
        c = include a symbol cross reference
        n = don't make an object file
        d = be verbose

 bytes
mov a,r7
ajmp 0700H
inc @r0
dec r6
addc a,r0
jnc $
xrl a,r0
sjmp $+2
subb a,r0
acall 05E5H
xch a,r1
ajmp 0717H
mov r1,a
mov a,#high 1234H
dec #1
movc a,dptr
jmp $-127
1 + 2 and 2
2 ^ 10
-1 lt 0

 expected: [
cd '
:00000001FF
rl a
subb a,#{imm}
anl c,{bit}
mov a,{d}
djnz {d},{rel}
the flash image differs from the HEX file
i1
i2
i3
equ 5
 db 300
 end
