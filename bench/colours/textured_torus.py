#!/usr/bin/env python3
"""A textured torus of 250 x 200 quads (100,000 triangles) for the colour benchmarks:
torus.obj with torus.mtl and its 256 x 256 PNG checker texture, and torus.glb, the same
torus with the PNG embedded (what a thumbnailer, which reads the model file alone, can
texture).

    textured_torus.py FOLDER
"""
import json
import math
import struct
import sys
import zlib


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def main(folder):
    U, V = 250, 200
    positions, points, faces = [], [], []
    for i in range(U + 1):  # a seam of its own, so the texture wraps once around
        for j in range(V + 1):
            a, b = 2 * math.pi * i / U, 2 * math.pi * j / V
            positions.append(((1 + 0.35 * math.cos(b)) * math.cos(a), 0.35 * math.sin(b),
                              (1 + 0.35 * math.cos(b)) * math.sin(a)))
            points.append((i / U, j / V))
    for i in range(U):
        for j in range(V):
            p, q = i * (V + 1) + j, (i + 1) * (V + 1) + j
            faces += [(p, q + 1, q), (p, p + 1, q + 1)]
    texture = png(256, 256, lambda x, y: (220, 60, 40) if (x // 32 + y // 32) % 2 else (40, 90, 200))

    with open(f"{folder}/torus.png", "wb") as f:
        f.write(texture)
    with open(f"{folder}/torus.mtl", "w") as f:
        f.write("newmtl checker\nKd 1 1 1\nmap_Kd torus.png\n")
    with open(f"{folder}/torus.obj", "w") as f:
        f.write("mtllib torus.mtl\nusemtl checker\n")
        f.writelines(f"v {x:.6f} {y:.6f} {z:.6f}\n" for x, y, z in positions)
        f.writelines(f"vt {u:.6f} {v:.6f}\n" for u, v in points)
        f.writelines(f"f {a + 1}/{a + 1} {b + 1}/{b + 1} {c + 1}/{c + 1}\n" for a, b, c in faces)

    def padded(data):
        return data + b"\0" * (-len(data) % 4)

    blobs = [struct.pack(f"<{3 * len(positions)}f", *[c for p in positions for c in p]),
             struct.pack(f"<{2 * len(points)}f", *[c for u, v in points for c in (u, 1 - v)]),
             struct.pack(f"<{3 * len(faces)}I", *[c for f in faces for c in f]),
             texture]
    views, offset, binary = [], 0, b""
    for blob in blobs:
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(blob)})
        binary += padded(blob)
        offset = len(binary)
    low = [min(p[k] for p in positions) for k in range(3)]
    high = [max(p[k] for p in positions) for k in range(3)]
    document = {
        "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "indices": 2,
                                    "material": 0}]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}, "metallicFactor": 0}}],
        "textures": [{"source": 0}], "images": [{"bufferView": 3, "mimeType": "image/png"}],
        "buffers": [{"byteLength": len(binary)}], "bufferViews": views,
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": len(positions), "type": "VEC3", "min": low, "max": high},
            {"bufferView": 1, "componentType": 5126, "count": len(points), "type": "VEC2"},
            {"bufferView": 2, "componentType": 5125, "count": 3 * len(faces), "type": "SCALAR"}],
    }
    text = json.dumps(document).encode()
    text += b" " * (-len(text) % 4)
    glb = (struct.pack("<4sII", b"glTF", 2, 12 + 8 + len(text) + 8 + len(binary)) +
           struct.pack("<I4s", len(text), b"JSON") + text + struct.pack("<I4s", len(binary), b"BIN\0") + binary)
    with open(f"{folder}/torus.glb", "wb") as f:
        f.write(glb)


if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        sys.exit(0 if len(sys.argv) == 2 else 2)
    main(sys.argv[1])
