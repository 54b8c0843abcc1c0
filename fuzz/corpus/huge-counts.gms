New object
numverts numfaces
2000000000 2000000000

1 2 3
