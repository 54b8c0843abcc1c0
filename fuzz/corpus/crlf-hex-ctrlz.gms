New object
numverts numfaces
$4 0x2 extra

1.5 -2 0.25 word
1e2 +3.5E-1 -.5
4
5 6


1 2 3
3 2 4


0 0 1
0 1 0


1 0 0
0 1 0
0 0 1
1 1 1
