base    equ     10h
$xref
; base was made before $xref: pass 2 starts its list
k       set     base
k       set     k+1
k       set     k+1
k       set     k+1
k       set     k+1
k       set     k+1
k       set     k+1
k       set     k+1
k       set     k+1
k       set     k+1
k       set     k+1
k       set     k+1
k       set     k+1
k       set     k+1
k       set     k+1
k       set     k+1
k       set     k+1
k       set     k+1
k       set     k+1
?tmp    equ     k
_under  equ     2
@at     equ     3
zeta    equ     _under+1
        db      base
        end
