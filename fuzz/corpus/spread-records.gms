junk
New object
New object
numverts numfaces
1 1

 1.17549435e-38
-3.4028235e38
1e-46


1
1
1
