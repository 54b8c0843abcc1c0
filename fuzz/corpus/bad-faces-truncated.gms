New object
numverts numfaces
3 3

0 0 0
1 1 1
2 2 2


1 2 9
0 1 2
3 2 1


1 0 0
0 1 0
0 0 1


1 0 0
0 1 0
