; W 7: an $if that the source never closes
        nop
$if 1
        nop
        end
