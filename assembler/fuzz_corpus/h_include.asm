$include "a"
 mov a,#ten
$include "b.inc"
 nop
$include "d"
 end
