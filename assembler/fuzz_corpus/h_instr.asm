start: mov a,@r0
 movx @dptr,a
 movc a,@a+dptr
 mov dptr,#start
 add a,r7
 anl c,/acc.7
 cjne a,#3,start
 djnz r2,$
 jb p1.0,start
 xch a,@r1
 mul ab
 div ab
 push psw
 pop b
 mov c,tf2
 setb et2
 mov rcap2h,#0
 sjmp start+2
 acall start
 lcall start
 jmp @a+dptr
 ajmp 800h
 db low(start),high(start),start shr 2,start mod 3,not 1,1 and 2 or 3 xor 4
 db 'a', 1+2*3/4-5, -1, 10b, 17o, 17q, 0abh, 99d
 end
