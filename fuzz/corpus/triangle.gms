New object
triangle
numverts numfaces
3 1
Mesh vertices:
0 0 0
1 0 0
0 1 0
end vertices
Mesh faces:
1 2 3
end faces
Face normals:
0 0 1
end face normals
Vertex normals:
0 0 1
0 0 1
0 0 1
end vertex normals
end mesh
