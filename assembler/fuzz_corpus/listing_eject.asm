$length 0
$title "First title"
$width 80
one     equ     1
$eject
two     equ     2
$title "Second title"
three   equ     3
$eject
$nolist
$eject
        db      300
$list
four    equ     4
$nodate
        db      two
        end
