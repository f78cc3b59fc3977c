$if 0
 db 1
$else
 db 2
$endif
 db 3
$if 1
 db 1
$else
 db 2
$endif
 db 3
two equ 2
$if two eq 2
 db 1
$endif
$if 0
$if 1
 db 1
$else
 db 2
$endif
 db 3
$else
 db 4
$endif
 db 5
$if 1
$if 0
 db 1
$else
 db 2
$endif
 db 3
$else
 db 4
$endif
$if 1
$if 1
$if 0
 db 1
$endif
 db 2
$endif
 db 3
$endif
 db 4
$if 0
$if nowhere
 db 1
$endif
$endif
 db 2
$if nowhere
 db 1
$endif
 db 2
$if 0
 db 300
 foo bar
$endif
$if later
        db      1,2
$endif
here:   db      3
later   equ     1
        dw      here
        end
$if 0
$nullfill
$title "Hidden"
$width 80
$include "defs"
 db 9
$endif
 ds 2
 db 1
$if 0
 db 2
 end
$if 0
x: db 1
$nullfill
$endif
  $ if 1
 ds 2
$endif
