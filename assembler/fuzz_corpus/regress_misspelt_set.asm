k       gh fwd, low fwer,
 org    k+1
k       set     k+1