New object
numverts numfaces
1 0

1 1 1






0 0 1
New object
numverts numfaces
1 0

1,5 1 1
