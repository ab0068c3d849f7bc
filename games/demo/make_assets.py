#!/usr/bin/env python3
"""Draws and synthesises the demo game's assets: the pictures, the click sound and the music.

Everything here is made from code, so the game folder carries nothing copied from elsewhere.
Run it from anywhere; it writes into the folder it lives in.
"""
import math
import os
import struct
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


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


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def background(x, y):
    w, h = 800, 600
    horizon = 380
    if y < horizon:
        # Evening sky with a low sun.
        sky = mix((40, 60, 140), (250, 170, 110), y / horizon)
        d = math.hypot(x - 560, y - 300)
        if d < 60:
            sky = mix((255, 240, 180), sky, max(0.0, (d - 40) / 20))
        hill = horizon - 70 * math.sin(x / w * math.pi * 2.2) - 40
        if y > hill:
            sky = mix((60, 90, 70), (30, 60, 40), (y - hill) / max(1, horizon - hill))
        return sky + (255,)
    # Meadow with a path winding through it.
    t = (y - horizon) / (h - horizon)
    ground = mix((70, 130, 60), (40, 100, 40), t)
    centre = 400 + 120 * math.sin(t * 3.0)
    half = 20 + 90 * t
    if abs(x - centre) < half:
        ground = mix((190, 160, 110), (160, 130, 90), t)
    if (x * 7 + y * 13) % 97 == 0:
        ground = (230, 230, 120)
    return ground + (255,)


def hero(x, y):
    # A small round-headed wanderer, 48 x 64, on a transparent ground.
    cx = 24
    if math.hypot(x - cx, y - 14) <= 10:
        if math.hypot(x - cx - 4, y - 12) <= 1.5 or math.hypot(x - cx + 4, y - 12) <= 1.5:
            return (20, 20, 20, 255)
        return (240, 200, 160, 255)
    if 24 <= y <= 46 and abs(x - cx) <= 4 + (y - 24) * 0.45:
        return (180, 40, 50, 255)
    if 46 < y <= 62 and (abs(x - cx + 6) <= 3 or abs(x - cx - 6) <= 3):
        return (50, 50, 110, 255)
    if math.hypot(x - cx, y - 63) < 16 and y >= 60:
        return (0, 0, 0, 70)  # soft shadow
    return (0, 0, 0, 0)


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
    return (0, 0, 0, 0)


def write_bmp(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); writes a 24-bit Windows BMP (bottom-up rows)."""
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b, a = pixel(x, y)
            row += bytes((b * a // 255, g * a // 255, r * a // 255))
        body += row + b"\0" * (stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def icon(x, y):
    # The hero's head on the evening sky.
    if math.hypot(x - 16, y - 16) <= 11:
        if math.hypot(x - 12, y - 14) <= 1.6 or math.hypot(x - 20, y - 14) <= 1.6:
            return (20, 20, 20, 255)
        return (240, 200, 160, 255)
    return mix((40, 60, 140), (250, 170, 110), y / 32) + (255,)


def write_wav(path, rate, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s)))) for s in samples))


def click(rate=22050):
    n = int(rate * 0.12)
    return [12000 * math.sin(2 * math.pi * (880 - 3000 * i / n) * i / rate) * (1 - i / n) ** 2
            for i in range(n)]


def theme(rate=22050):
    # A slow pentatonic tune over a drone; eight bars that loop seamlessly.
    notes = [0, 2, 4, 7, 9, 7, 4, 2, 0, 4, 7, 12, 9, 7, 4, 2]
    beat = 0.5
    out = []
    for k, step in enumerate(notes):
        freq = 220 * 2 ** (step / 12)
        n = int(rate * beat)
        for i in range(n):
            t = i / rate
            env = min(1.0, i / 200) * math.exp(-3 * t)
            drone = 0.25 * math.sin(2 * math.pi * 110 * (k * n + i) / rate)
            out.append(7000 * (env * math.sin(2 * math.pi * freq * t) + drone))
    return out


# ---- Signpost, pointer hand and windmill (the buttons, filters and menus of the demo) ----------


def signpost(lit):
    """A wooden signpost, 56 x 80, with an arrow board; the lit one glows warm at the edges."""
    def pixel(x, y):
        wood = (150, 100, 55) if not lit else (235, 175, 95)
        dark = (90, 60, 30) if not lit else (160, 100, 40)
        glow = (255, 230, 140)
        # The post.
        if 24 <= x <= 31 and 20 <= y <= 79:
            return (dark if x in (24, 31) else wood) + (255,)
        # The board: a right-pointing arrow from x 4 to 54, y 8 to 30.
        if 8 <= y <= 30:
            tip = 54 - abs(y - 19)
            if 4 <= x <= min(44, tip) or (44 < x <= tip):
                edge = y in (8, 30) or x == 4 or x >= tip - 1
                if (x + y * 3) % 11 == 0 and not edge:
                    return dark + (255,)
                return (dark if edge else wood) + (255,)
        if lit:
            # A soft halo around the board.
            dx = max(0, 4 - x, x - 54)
            dy = max(0, 8 - y, y - 30)
            d = (dx * dx + dy * dy) ** 0.5
            if d < 4 and y < 40:
                return glow + (int(120 * (1 - d / 4)),)
        return (0, 0, 0, 0)
    return pixel


def hand(x, y):
    """A pointing hand, 20 x 24, finger tip at (6, 0)."""
    def inside(px, py):
        if 4 <= px <= 8 and 0 <= py <= 12:
            return True  # the finger
        if 2 <= px <= 17 and 10 <= py <= 21:
            return not (px >= 16 and py <= 11)
        return False
    if inside(x, y):
        edge = not all(inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        return (0, 0, 0, 255) if edge else (255, 235, 210, 255)
    return (0, 0, 0, 0)


def windmill(x, y):
    """A small stone tower, 40 x 70, with a dark door."""
    half = 10 + (y / 70) * 10
    if abs(x - 20) <= half and y >= 6:
        if abs(x - 20) <= 4 and y >= 56:
            return (60, 40, 30, 255)
        shade = 170 - int(abs(x - 20) * 3) - (12 if (y // 7) % 2 and (x // 5) % 2 else 0)
        return (shade, shade - 10, shade - 25, 255)
    if y < 8 and abs(x - 20) <= 12 - y:
        return (120, 50, 40, 255)  # the cap
    return (0, 0, 0, 0)


def sails(x, y):
    """Four sails round a hub, 72 x 72, drawn upright; a filter turns them."""
    cx = cy = 36
    dx, dy = x - cx, y - cy
    if dx * dx + dy * dy <= 9:
        return (70, 50, 35, 255)
    for ax, ay in ((0, -1), (1, 0), (0, 1), (-1, 0)):
        along = dx * ax + dy * ay
        across = -dx * ay + dy * ax
        if 3 <= along <= 34 and -1 <= across <= 1:
            return (90, 65, 40, 255)  # the spar
        if 8 <= along <= 34 and 1 < across <= 8:
            lattice = (along % 6 == 0) or across == 8
            return (110, 80, 50, 255) if lattice else (235, 225, 200, 235)
    return (0, 0, 0, 0)


def write_ui_assets():
    write_png(os.path.join(HERE, "pictures", "signpost.png"), 56, 80, signpost(False))
    write_png(os.path.join(HERE, "pictures", "signpost_lit.png"), 56, 80, signpost(True))
    write_png(os.path.join(HERE, "pictures", "hand.png"), 20, 24, hand)
    write_png(os.path.join(HERE, "pictures", "windmill.png"), 40, 70, windmill)
    write_png(os.path.join(HERE, "pictures", "sails.png"), 72, 72, sails)

# ---- end of the signpost, hand and windmill block ----------------------------------------------


def main():
    write_png(os.path.join(HERE, "pictures", "meadow.png"), 800, 600, background)
    write_png(os.path.join(HERE, "pictures", "hero.png"), 48, 64, hero)
    write_png(os.path.join(HERE, "configs", "stdarrow.png"), 16, 24, arrow)
    write_bmp(os.path.join(HERE, "configs", "icon.bmp"), 32, 32, icon)
    write_wav(os.path.join(HERE, "sounds", "click.wav"), 22050, click())
    write_wav(os.path.join(HERE, "music", "theme.wav"), 22050, theme())
    animations()
    write_ui_assets()  # signpost, hand, windmill
    walk_path()


# ---- the wanderer's animation, its footsteps and the blinking star ---------------------------
# The wanderer is an animation: standing and walking in four directions, drawn here frame by
# frame into one packed frame file (".ruq"), described by "pictures/wanderer.pyz" and bound to a
# footstep sound through the sound bank "pictures/wanderer.bank".

WANDERER_W, WANDERER_H = 48, 64
DIRECTIONS = ["down", "left", "right", "up"]
WALK_FRAMES = 4


def wanderer(direction, phase):
    """pixel(x, y) of the wanderer facing `direction`; phase 0 stands, 1..4 are walking steps."""
    swing = [0, 3, 0, -3, 0][phase]  # how far the legs part
    bob = 1 if phase in (2, 4) else 0  # the body rises a little between steps
    cx = 24

    def pixel(x, y):
        yy = y + bob
        # Head.
        if math.hypot(x - cx, yy - 14) <= 10:
            if direction == "up":
                return (90, 60, 30, 255) if yy < 20 else (240, 200, 160, 255)
            if yy < 8:
                return (90, 60, 30, 255)  # hair
            eyes = {"down": (-4, 4), "left": (-6,), "right": (6,)}[direction]
            for ex in eyes:
                if math.hypot(x - cx - ex, yy - 12) <= 1.5:
                    return (20, 20, 20, 255)
            return (240, 200, 160, 255)
        # Body: narrower seen from the side.
        side = direction in ("left", "right")
        if 24 <= yy <= 46 and abs(x - cx) <= (3 if side else 4) + (yy - 24) * (0.3 if side else 0.45):
            if direction == "up" and 27 <= yy <= 40 and abs(x - cx) <= 5:
                return (120, 90, 50, 255)  # the bag on the back
            return (180, 40, 50, 255)
        # Legs.
        if 46 < y <= 62:
            if side:
                fwd = 2 * swing if direction == "right" else -2 * swing
                if abs(x - cx - fwd) <= 2:
                    return (50, 50, 110, 255)  # the near leg
                if abs(x - cx + fwd) <= 2:
                    return (30, 30, 75, 255)  # the far leg, in shade
            else:
                lift_l = 2 if swing > 0 else 0
                lift_r = 2 if swing < 0 else 0
                if abs(x - cx + 6) <= 3 and y <= 62 - lift_l:
                    return (50, 50, 110, 255)
                if abs(x - cx - 6) <= 3 and y <= 62 - lift_r:
                    return (50, 50, 110, 255)
        if math.hypot(x - cx, y - 63) < 16 and y >= 60:
            return (0, 0, 0, 70)  # soft shadow
        return (0, 0, 0, 0)

    return pixel


def ruq_frame(width, height, pixel, x=0, y=0):
    """One frame of a ".ruq" packed frame file: a 41-byte header and colour runs row by row."""
    header = struct.pack("<10iB", 0, x, y, width, height, 0, 0, width, height, 0, 1)
    body = bytearray()
    for row in range(height):
        run, value = 0, None
        for col in range(width):
            r, g, b, a = pixel(col, row)
            v = 0 if a == 0 else (a << 24) | (r << 16) | (g << 8) | b
            if v == value and run < 0xFFFF:
                run += 1
                continue
            if run:
                body += struct.pack("<HI", run, value)
            run, value = 1, v
        body += struct.pack("<HI", run, value)
    return header + bytes(body)


def write_wanderer():
    frames, actions = [], []
    for direction in DIRECTIONS:
        actions.append(("stand_" + direction, [len(frames)]))
        frames.append(wanderer(direction, 0))
    for direction in DIRECTIONS:
        first = len(frames)
        for phase in range(1, WALK_FRAMES + 1):
            frames.append(wanderer(direction, phase))
        actions.append(("walk_" + direction, list(range(first, first + WALK_FRAMES))))
    packed = struct.pack("<i", len(frames))
    for pixel in frames:
        packed += ruq_frame(WANDERER_W, WANDERER_H, pixel)
    with open(os.path.join(HERE, "pictures", "wanderer.ruq"), "wb") as f:
        f.write(packed)

    lines = ["<< The wanderer: written by make_assets.py. >>", "<delay>\t3",
             "<bank>\twanderer.bank", "<files>\t0", "\t<< >>\twanderer.ruq"]
    for name, _ in actions:
        lines.append("<loop>\t" + name)
    for name, images in actions:
        lines.append("<action>\t" + name)
        for k, image in enumerate(images):
            lines.append("\t<f>\t%d\t%s%d\t0\t0" % (image, name, k))
    lines.append("</action>")
    with open(os.path.join(HERE, "pictures", "wanderer.pyz"), "w") as f:
        f.write("\n".join(lines) + "\n")

    # The footstep sounds when a foot comes down: frames 1 and 3 of every walking action.
    walks = [i for i, (name, _) in enumerate(actions) if name.startswith("walk_")]
    bindings = "".join("<b>%d %d c 0</b>" % (a, f) for a in walks for f in (1, 3))
    with open(os.path.join(HERE, "pictures", "wanderer.bank"), "w") as f:
        f.write("<< Footsteps of the wanderer. >>\n<bank>\n<wav><w>0 sounds/step.wav</w></wav>\n"
                "<anima>" + bindings + "</anima>\n</bank>\n")


def footstep(rate=22050):
    # A soft thud: low noise that dies away quickly.
    n = int(rate * 0.07)
    seed, out, low = 1, [], 0.0
    for i in range(n):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        low += 0.25 * ((seed / 0x7FFFFFFF) * 2 - 1 - low)
        out.append(9000 * low * (1 - i / n) ** 3)
    return out


def star(x, y):
    # A small four-pointed star, 15 x 15.
    dx, dy = abs(x - 7), abs(y - 7)
    if dx * dy <= 2 and dx + dy <= 7:
        fade = 1 - (dx + dy) / 8
        return (255, 255, int(160 + 90 * fade), int(255 * min(1.0, fade + 0.3)))
    return (0, 0, 0, 0)


def animations():
    write_wanderer()
    write_wav(os.path.join(HERE, "sounds", "step.wav"), 22050, footstep())
    write_png(os.path.join(HERE, "pictures", "star.png"), 15, 15, star)


# ---- the meadow's path: the wanderer walks it on a walk graph ---------------------------------
# "pictures/walker.pyz" is the wanderer once more, over the same frames, with his feet at the
# animation's position (so that zooming keeps them in place) and with the action names the
# path object looks for as well: "go" and "stand" followed by one of the eight directions
# (the diagonals show the nearest drawing). "pictures/meadow.ptf" is the walk graph of the
# meadow's path: a grid of points on the path, joined to their eight neighbours, deeper (drawn
# smaller) the nearer they lie to the horizon.

PATH_DIRECTIONS = {"uu": "up", "ru": "right", "rr": "right", "rd": "right",
                   "dd": "down", "ld": "left", "ll": "left", "lu": "left"}
PATH_CELL = 12
PATH_TOP, PATH_BOTTOM = 396, 588  # rows of points, far to near
PATH_FAR_DEPTH = -0.5  # the wanderer at the far end is drawn at half his size


def path_centre(y):
    """Centre and half width of the meadow's path at screen row y (as background() draws it)."""
    t = (y - 380) / (600 - 380)
    return 400 + 120 * math.sin(t * 3.0), 20 + 90 * t


def write_walker():
    image = {}
    for k, direction in enumerate(DIRECTIONS):
        image["stand_" + direction] = [k]
        image["walk_" + direction] = list(range(4 + k * WALK_FRAMES, 4 + (k + 1) * WALK_FRAMES))
    actions = [("stand_" + d, image["stand_" + d]) for d in DIRECTIONS]
    actions += [("walk_" + d, image["walk_" + d]) for d in DIRECTIONS]
    actions += [("go" + d, image["walk_" + drawn]) for d, drawn in PATH_DIRECTIONS.items()]
    actions += [("stand" + d, image["stand_" + drawn]) for d, drawn in PATH_DIRECTIONS.items()]
    lines = ["<< The wanderer on the path: written by make_assets.py. >>", "<delay>\t3",
             "<bank>\twalker.bank", "<files>\t0", "\t<< >>\twanderer.ruq"]
    for name, _ in actions:
        lines.append("<loop>\t" + name)
    for name, images in actions:
        lines.append("<action>\t" + name)
        for k, frame in enumerate(images):
            lines.append("\t<f>\t%d\t%s%d\t%d\t%d" % (frame, name, k, -WANDERER_W // 2, -60))
    lines.append("</action>")
    with open(os.path.join(HERE, "pictures", "walker.pyz"), "w") as f:
        f.write("\n".join(lines) + "\n")
    walks = [i for i, (name, _) in enumerate(actions) if name.startswith(("walk_", "go"))]
    bindings = "".join("<b>%d %d c 0</b>" % (a, f) for a in walks for f in (1, 3))
    with open(os.path.join(HERE, "pictures", "walker.bank"), "w") as f:
        f.write("<< Footsteps of the wanderer on the path. >>\n<bank>\n"
                "<wav><w>0 sounds/step.wav</w></wav>\n<anima>" + bindings + "</anima>\n</bank>\n")


def path_points():
    """The walkable grid points, column by column as the engine's grid builder orders them."""
    points = []
    for x in range(0, 800 + 1, PATH_CELL):
        for y in range(PATH_TOP, PATH_BOTTOM + 1, PATH_CELL):
            centre, half = path_centre(y)
            if abs(x - centre) < half - 4:
                points.append((x, y))
    return points


def write_path_graph():
    points = path_points()
    index = {p: i for i, p in enumerate(points)}
    depth = [PATH_FAR_DEPTH * (PATH_BOTTOM - y) / (PATH_BOTTOM - PATH_TOP) + 0.0 for _, y in points]
    edges = []
    for i, (x, y) in enumerate(points):
        for dx, dy in ((-1, -1), (0, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (0, 1), (1, 1)):
            j = index.get((x + dx * PATH_CELL, y + dy * PATH_CELL))
            if j is not None:
                edges.append((i, j))
    # Every point can be walked to from every other.
    seen, todo = {0}, [0]
    links = {}
    for a, b in edges:
        links.setdefault(a, []).append(b)
    while todo:
        for b in links.get(todo.pop(), []):
            if b not in seen:
                seen.add(b)
                todo.append(b)
    assert len(seen) == len(points), "the meadow's path falls apart"
    lines = ["<>", "\t<graph> %d" % len(points), "\t</graph>", "\t<vertex> "]
    for i, (x, y) in enumerate(points):
        lines += ["\t\t<v> %d %d %d %f 0" % (i, x, y, depth[i]), "\t\t</v>"]
    lines += ["\t</vertex>", "\t<edge> "]
    for a, b in edges:
        lines += ["\t\t<e> %d %d" % (a, b), "\t\t</e>"]
    lines += ["\t</edge>", "</>"]
    with open(os.path.join(HERE, "pictures", "meadow.ptf"), "w") as f:
        f.write("\n".join(lines) + "\n")


def walk_path():
    write_walker()
    write_path_graph()


if __name__ == "__main__":
    main()
