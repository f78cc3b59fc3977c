; Every error letter and number korax records, and every warning of
; option g but W 7 (unclosed_if.asm), each on a line of its own.
        org     0
        db      300                     ; B 0
        nop
$width 80                               ; C 1
$foo                                    ; C 2
$endif                                  ; C 3
        db      (5                      ; E 1
        db      5 +                     ; E 2
        db      7 / 0                   ; E 3
        setb    30H.1                   ; E 4
        db      xyz                     ; E 5
        db      12A                     ; E 6
$include "every"                        ; I 0 and B 0 inside it
twice:  nop                             ; M 1
twice:  nop                             ; M 1
name    equ     1                       ; M 2
name    equ     2                       ; M 2
        ajmp    0800H                   ; O 1
        sjmp    $+200                   ; O 2
        xrl     c,cy                    ; S 0
1nop                                    ; S 1
acc:    nop                             ; S 2
here:   5                               ; S 3
psw     equ     5                       ; S 4
start   nop                             ; S 5
        anl     a,c                     ; S 7
        dec     dptr                    ; S 8
        rl      b                       ; S 9
        add     a ,#1                   ; S 10
        mul     a                       ; S 11
        jmp     @a+pc                   ; S 12
        movc    a,r0                    ; S 13
        movx    a,r0                    ; S 14
        xchd    a,r0                    ; S 15
        setb    a                       ; S 16
$title Monitor                          ; S 17
        mvo     a,#1                    ; U 0
        mov     a,#300                  ; W 1
        mov     a,#'é'                  ; W 2 (a Latin-1 character)
        dw      70000                   ; W 3
        mov     a,r0 x                  ; W 4
        jb      r3,$                    ; W 5
$noeject                                ; W 6
        ds      -1                      ; W 8
$if 0
$eject                                  ; W 9
$endif
        end
