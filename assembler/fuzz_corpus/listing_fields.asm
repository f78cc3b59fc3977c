$width 80
; Error fields, continuation lines, $nullfill and include marks
table:  db      1,2,3,4,5,6,7,8,9,10
        db      300
        db      undefined
$title  Monitor
$foo
nopp
$nullfill
gap:    ds      3
        org     20h
value   equ     1234h
$include "defs"
n       set     0
n       set     n+1
n       set     n+1
n       set     n+1
n       set     n+1
n       set     n+1
n       set     n+1
n       set     n+1
n       set     n+1
n       set     n+1
n       set     n+1
        db      n,table,gap
        end     table
