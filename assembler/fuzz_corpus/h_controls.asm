$nolist
$list
$width 60
$length 20
$eject
$date
$noformfeed
$xref
$noxref
$title("hello")
$nullfill
 org 0fff0h
 ds 20h
 org 0fffeh
 dw 1234h
 db "ab",0
b1 bit 20h.3
r set 5
 setb b1
 jmp far
 call near
near: ret
 org 3000h
far: reti
 end far
