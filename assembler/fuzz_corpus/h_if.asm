x equ 1
$if x
 nop
$else
 ljmp x
$endif
$if later
 db 1,2
$endif
later equ 2
$if 0
$if 1
$endif
$else
 sjmp $
$endif
 end
