#!/usr/bin/env python3
"""Writes zlib_seed.xcf: a 1x1 RGB picture whose image says "zlib compression".

GIMP keeps the compression of a picture it loaded, and its batch mode has no other way to
ask for zlib tiles, so make_fixtures.scm starts the zlib fixture from this file.
"""
import struct
import sys
import zlib


def be32(v):
    return struct.pack(">I", v)


def be64(v):
    return struct.pack(">Q", v)


def seed():
    out = bytearray(b"gimp xcf v011\0")
    out += be32(1) + be32(1) + be32(0) + be32(150)  # width, height, RGB, 8-bit gamma
    out += be32(17) + be32(1) + bytes([2])  # compression: zlib
    out += be32(0) + be32(0)
    layer_list = len(out)
    out += be64(0) + be64(0) + be64(0)  # one layer, end; no channels
    layer = len(out)
    out[layer_list:layer_list + 8] = be64(layer)
    name = b"seed\0"
    out += be32(1) + be32(1) + be32(0) + be32(len(name)) + name
    out += be32(0) + be32(0)
    hierarchy_ptr = len(out)
    out += be64(0) + be64(0)  # hierarchy, mask
    hierarchy = len(out)
    out[hierarchy_ptr:hierarchy_ptr + 8] = be64(hierarchy)
    out += be32(1) + be32(1) + be32(3)
    level_ptr = len(out)
    out += be64(0) + be64(0)
    level = len(out)
    out[level_ptr:level_ptr + 8] = be64(level)
    out += be32(1) + be32(1)
    tile_ptr = len(out)
    out += be64(0) + be64(0)
    out[tile_ptr:tile_ptr + 8] = be64(len(out))
    out += zlib.compress(bytes([10, 20, 30]))
    return bytes(out)


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "zlib_seed.xcf", "wb") as f:
        f.write(seed())
