 mov`x @dptr,a
 x