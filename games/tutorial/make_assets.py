#!/usr/bin/env python3
"""Draws and synthesises the tutorial game's assets: two rooms, the things in them, the
pointer and two short sounds.

Everything is made from code, so the game folder carries nothing copied from elsewhere.
Run it from anywhere; it writes into the folder it lives in.
"""
import math
import os
import struct
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 640, 480


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); writes an 8-bit RGBA PNG."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def write_wav(path, rate, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s)))) for s in samples))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


CLEAR = (0, 0, 0, 0)


def hall(x, y):
    # A stone hall: panelled wall, a skirting board, wooden floor boards.
    floor_top = 330
    if y < floor_top:
        wall = mix((120, 110, 140), (80, 70, 100), y / floor_top)
        if x % 80 < 2 or (y % 60 < 2 and y > 40):
            wall = mix(wall, (50, 45, 65), 0.6)
        if floor_top - 16 <= y:
            wall = (70, 50, 40)
        return wall + (255,)
    t = (y - floor_top) / (H - floor_top)
    board = mix((150, 100, 60), (110, 70, 40), t)
    if (y - floor_top) % 24 < 2:
        board = mix(board, (60, 40, 20), 0.7)
    return board + (255,)


def door(x, y):
    # 100 x 200, an arched wooden door with a keyhole.
    w, h = 100, 200
    if y < 50 and math.hypot(x - w / 2, y - 50) > 50:
        return CLEAR
    frame = x < 8 or x >= w - 8 or y < 8 or (y < 58 and math.hypot(x - w / 2, y - 50) > 42)
    if frame:
        return (70, 50, 40, 255)
    wood = mix((130, 80, 40), (100, 60, 30), (x % 23) / 23)
    if math.hypot(x - 78, y - 110) < 5 or (abs(x - 78) < 2 and 110 <= y < 124):
        return (20, 15, 10, 255)
    return wood + (255,)


def key(x, y):
    # 48 x 20, a golden key lying on the floor.
    gold = (230, 190, 60, 255)
    if math.hypot(x - 9, y - 10) <= 8 and math.hypot(x - 9, y - 10) >= 4:
        return gold
    if 16 <= x <= 46 and 8 <= y <= 12:
        return gold
    if 36 <= x <= 46 and 12 < y <= 17 and (x < 39 or x > 42):
        return gold
    return CLEAR


def padlock(x, y):
    # 32 x 40, a red padlock that says "locked".
    red = (200, 40, 40, 255)
    if y < 18 and 7 <= math.hypot(x - 16, y - 16) <= 11:
        return (90, 90, 100, 255)
    if 16 <= y < 40 and 2 <= x < 30:
        if math.hypot(x - 16, y - 26) < 3 or (abs(x - 16) < 1.5 and 26 <= y < 34):
            return (40, 10, 10, 255)
        return red
    return CLEAR


def garden(x, y):
    # An evening garden: sky, hedge, lawn.
    lawn_top = 300
    if y < lawn_top:
        sky = mix((60, 90, 170), (240, 180, 120), y / lawn_top)
        hedge = lawn_top - 60 - 12 * math.sin(x / 25.0)
        if y > hedge:
            sky = mix((40, 90, 50), (30, 70, 40), (y - hedge) / 60)
        return sky + (255,)
    t = (y - lawn_top) / (H - lawn_top)
    lawn = mix((80, 150, 70), (50, 120, 50), t)
    if (x * 5 + y * 11) % 89 == 0:
        lawn = (240, 240, 200)
    return lawn + (255,)


def gate(x, y):
    # 100 x 200, an iron gate: bars and two rails.
    iron = (40, 40, 50, 255)
    if x < 6 or x >= 94 or y < 6 or 96 <= y < 104 or y >= 194:
        return iron
    if (x - 6) % 16 < 4:
        return iron
    return CLEAR


def flower(x, y):
    # 40 x 60, a red flower on a green stem.
    if math.hypot(x - 20, y - 14) <= 5:
        return (250, 220, 60, 255)
    for k in range(5):
        a = k * 2 * math.pi / 5
        if math.hypot(x - 20 - 9 * math.cos(a), y - 14 - 9 * math.sin(a)) <= 6:
            return (220, 40, 60, 255)
    if abs(x - 20) <= 1 and 20 <= y < 60:
        return (40, 130, 40, 255)
    if 34 <= y <= 42 and 0 <= (x - 20) <= 10 - (y - 34) and x > 21:
        return (40, 150, 40, 255)
    return CLEAR


def arrow(x, y):
    # A classic pointer, 16 x 24, tip at (0, 0): white body, black outline.
    def inside(px, py):
        if py < 0 or px < 0:
            return False
        if py <= 16:
            return px <= py * 0.62
        if py <= 23:
            return 4 <= px <= 7 and px >= (py - 16) * 0.5 + 3
        return False

    if inside(x, y):
        edge = not (inside(x - 1, y) and inside(x + 1, y) and inside(x, y - 1) and inside(x, y + 1))
        return (0, 0, 0, 255) if edge else (255, 255, 255, 255)
    return CLEAR


def pickup(rate=22050):
    n = int(rate * 0.15)
    return [10000 * math.sin(2 * math.pi * (660 + 900 * i / n) * i / rate) * (1 - i / n)
            for i in range(n)]


def creak(rate=22050):
    n = int(rate * 0.4)
    return [8000 * math.sin(2 * math.pi * (120 + 40 * math.sin(i / 900)) * i / rate)
            * math.sin(math.pi * i / n) for i in range(n)]


def main():
    pictures = os.path.join(HERE, "pictures")
    write_png(os.path.join(pictures, "hall.png"), W, H, hall)
    write_png(os.path.join(pictures, "door.png"), 100, 200, door)
    write_png(os.path.join(pictures, "key.png"), 48, 20, key)
    write_png(os.path.join(pictures, "padlock.png"), 32, 40, padlock)
    write_png(os.path.join(pictures, "garden.png"), W, H, garden)
    write_png(os.path.join(pictures, "gate.png"), 100, 200, gate)
    write_png(os.path.join(pictures, "flower.png"), 40, 60, flower)
    write_png(os.path.join(HERE, "configs", "stdarrow.png"), 16, 24, arrow)
    write_wav(os.path.join(HERE, "sounds", "pickup.wav"), 22050, pickup())
    write_wav(os.path.join(HERE, "sounds", "creak.wav"), 22050, creak())


if __name__ == "__main__":
    main()
