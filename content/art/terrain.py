"""Ground and wall textures of the two stages.

Ground: 256 x 256, one repeat every 8 cells, seamless. The level gives each 16 x 16 chunk of
cells one of its ground textures at random, so the two grounds of a stage share one layer (the
same base, patches and tufts, drawn with the same seed) and differ only well inside the picture:
where two chunks of different ground meet, nothing shows.

Walls: 256 x 256, laid out the way the wall batch cuts them (32 texels to 32 world units):
    columns   0..32,  rows  0..64   the -x face where the wall goes on at +z (mask bit 8)
    columns   0..32,  rows 64..128  the -x face where it ends: outlined on its left (+z) edge
    columns 128..160, rows  0..64   the -z face where the wall goes on at +x (mask bit 2)
    columns 128..160, rows 64..128  the -z face where it ends: outlined on its right (+x) edge
    rows 128..192: 16 tops of 32 x 32, tile m = the wall's mask (column m mod 8, row m div 8),
    u along +x, v up the picture towards +z
A wall's mask says which of its neighbour cells hold walls: 1 at -x, 2 at +x, 4 at -z, 8 at +z.
A top is rimmed on every side without a neighbour (lit lips in front, dark outline behind).
The engine does not shade walls, so the light is painted in: tops brightest, the -x faces
(lower left on screen) lit, the -z faces (lower right) in shade."""

import math
import random

import svg
from floors import wrapped

STAGES = {
    "jungle": {
        "ground": "#86b24e", "patch_dark": "#5f9440", "patch_light": "#a6c868", "tuft": "#4e8a36",
        "earth": "#b88a4a", "stone": "#b49c6c", "mortar": "#5e4a32", "moss": "#5f9a3c", "top": "#6fa044",
    },
    "underwater": {
        "ground": "#dcc792", "patch_dark": "#c4ab72", "patch_light": "#f0e0b0", "tuft": "#3f9e8c",
        "earth": "#6fb5a8", "stone": "#4f8a98", "mortar": "#23465a", "moss": "#3fbfa8", "top": "#3f8f96",
    },
}


def _soft(doc, colour, opacity):
    return doc.radial([(0, colour, opacity), (0.6, colour, opacity * 0.7), (1, colour, 0.0)], cx=0.5, cy=0.5, r=0.5)


def _shared(doc, pal, size, stage):
    """The layer both grounds of a stage share."""
    rng = random.Random(100 if stage == "jungle" else 200)
    doc.add(svg.rect(0, 0, size, size, pal["ground"]))
    for _ in range(26):
        x, y, r = rng.uniform(0, size), rng.uniform(0, size), rng.uniform(14, 40)
        col = pal["patch_dark"] if rng.random() < 0.55 else pal["patch_light"]
        for px, py in wrapped(size, x, y, r + 2):
            doc.add(svg.ellipse(px, py, r, r * 0.75, _soft(doc, col, 0.5)))
    if stage == "jungle":
        for _ in range(90):
            x, y = rng.uniform(0, size), rng.uniform(0, size)
            for px, py in wrapped(size, x, y, 6):
                doc.add(_tuft(px, py, pal["tuft"], svg.light(pal["ground"], 0.35), rng.uniform(0.8, 1.2)))
    else:
        # Sand ripples: lit on the side towards the light.
        for k in range(14):
            y0 = k * size / 14.0 + rng.uniform(-3, 3)
            amp, ph = rng.uniform(1.5, 3.0), rng.uniform(0, math.tau)
            pts = [(x, y0 + amp * math.sin(ph + x * math.tau / size * 3)) for x in range(0, size + 1, 8)]
            for dy in (-size, 0, size):
                p = [(x, y + dy) for x, y in pts]
                doc.add(svg.path(svg.smooth_path(p, closed=False), None, svg.light(pal["ground"], 0.45), 1.2,
                                 opacity=0.8))
                doc.add(svg.path(svg.smooth_path([(x, y + 1.6) for x, y in p], closed=False), None,
                                 pal["patch_dark"], 1.0, opacity=0.7))
        for _ in range(60):
            x, y = rng.uniform(0, size), rng.uniform(0, size)
            for px, py in wrapped(size, x, y, 2):
                doc.add(svg.circle(px, py, rng.uniform(0.5, 1.1), svg.dark(pal["ground"], 0.3), opacity=0.7))


def _tuft(x, y, colour, tip, k):
    out = []
    for dx, h in ((-2.0, 4.5), (0.0, 6.0), (2.0, 4.0)):
        out.append(svg.line(x, y, x + dx * k * 1.4, y - h * k, colour, 1.3))
    out.append(svg.line(x, y - 0.2, x - 0.4 * k, y - 5.0 * k, tip, 0.7, opacity=0.8))
    return "".join(out)


def _pebble(doc, x, y, r, colour):
    doc.add(svg.ellipse(x + 0.6, y + 0.8, r, r * 0.7, "#000000", opacity=0.2))
    doc.add(svg.ellipse(x, y, r, r * 0.7, doc.lit(colour), svg.dark(colour, 0.4), 0.7))


def ground(doc, stage, variant):
    pal = STAGES[stage]
    size = 256
    _shared(doc, pal, size, stage)
    rng = random.Random(1000 * variant + (1 if stage == "jungle" else 2))
    lo, hi = 30, size - 30  # details of one ground stay clear of the edges

    def spot():
        return rng.uniform(lo, hi), rng.uniform(lo, hi)

    if stage == "jungle" and variant == 1:
        for _ in range(7):
            x, y = spot()
            for k in range(5):
                a = rng.uniform(0, math.tau)
                fx, fy = x + 6 * math.cos(a), y + 4 * math.sin(a)
                doc.add(svg.circle(fx, fy, 1.6, rng.choice(["#ffffff", "#ffe46a", "#ff8fb0"]), svg.dark(pal["tuft"], 0.3),
                                   0.6))
        for _ in range(6):
            x, y = spot()
            _pebble(doc, x, y, rng.uniform(1.8, 3), "#a49a86")
    elif stage == "jungle":
        for _ in range(4):
            x, y = spot()
            r = rng.uniform(14, 22)
            pts = svg.blob(x, y, r, rng, lumps=9, wobble=0.28, squash=0.7)
            doc.add(svg.path(svg.smooth_path(pts), _soft(doc, pal["earth"], 1.0)))
            doc.add(svg.path(svg.smooth_path(svg.blob(x, y, r * 0.7, rng, lumps=8, wobble=0.2, squash=0.7)),
                             pal["earth"], opacity=0.9))
            for _ in range(4):
                _pebble(doc, x + rng.uniform(-r * 0.6, r * 0.6), y + rng.uniform(-r * 0.4, r * 0.4),
                        rng.uniform(1.3, 2.4), "#d2b483")
        for _ in range(3):
            x, y = spot()
            d = "M %s %s q 10 -6 22 -2 q 8 3 16 -1" % (svg.fmt(x - 19), svg.fmt(y))
            doc.add(svg.path(d, None, "#5a3e26", 2.6))
            doc.add(svg.path(d, None, "#8a6a44", 1.0, extra='transform="translate(0,-0.7)"'))
    elif variant == 1:
        for _ in range(5):
            x, y = spot()
            # A small shell: a fan of ridges.
            doc.add(svg.path("M %s %s a 4 3 0 0 1 8 0 z" % (svg.fmt(x - 4), svg.fmt(y)), "#fff0e0", "#b08a6a", 0.8))
            for k in range(4):
                doc.add(svg.line(x, y, x - 3 + 2 * k, y - 2.4, "#c8a080", 0.5))
        for _ in range(3):
            x, y = spot()
            star = [(x + (4.5 if k % 2 == 0 else 1.8) * math.cos(k * math.pi / 5), y + (3.2 if k % 2 == 0 else 1.3)
                     * math.sin(k * math.pi / 5)) for k in range(10)]
            doc.add(svg.polygon(star, "#ff8a5a", "#a04a2a", 0.7))
        for _ in range(8):
            x, y = spot()
            _pebble(doc, x, y, rng.uniform(1.5, 2.8), "#a8a096")
    else:
        for _ in range(7):
            x, y = spot()
            for k in range(6):
                dx = rng.uniform(-4, 4)
                h = rng.uniform(5, 9)
                d = "M %s %s q %s %s %s %s" % (svg.fmt(x + dx), svg.fmt(y), svg.fmt(rng.uniform(-3, 3)),
                                              svg.fmt(-h / 2), svg.fmt(rng.uniform(-2, 2)), svg.fmt(-h))
                doc.add(svg.path(d, None, pal["tuft"], 1.6))
        for _ in range(5):
            x, y = spot()
            _pebble(doc, x, y, rng.uniform(3, 5), "#7f8fa0")
            for k in range(3):
                doc.add(svg.circle(x + rng.uniform(-3, 3), y - rng.uniform(2, 4), 1.2,
                                   rng.choice(["#ff7f6e", "#ffb35a", "#b65ad8"]), "#3a2a3a", 0.5))


# -- walls -----------------------------------------------------------------------------------
def _face(doc, pal, x0, y0, shade, outline_side, rng_seed):
    """One 32 x 64 wall face at (x0, y0): stone courses that repeat every 32 texels across, moss
    along the top, earth at the foot; `outline_side` "left"/"right"/None marks a wall's end."""
    rng = random.Random(rng_seed)
    stone = svg.light(pal["stone"], 0.12) if shade == "lit" else svg.dark(pal["stone"], 0.28)
    mortar = pal["mortar"]
    doc.add(svg.rect(x0, y0, 32, 64, mortar))
    courses = [(1, 22, (0, 16)), (23, 21, (8, 24)), (44, 20, (0, 14))]
    for top, h, joints in courses:
        edges = sorted(set(joints))
        spans = []
        for i, j in enumerate(edges):
            k = edges[(i + 1) % len(edges)]
            spans.append((j, k if k > j else k + 32))
        for a, b in spans:
            for off in (0, -32):
                bx0, bx1 = a + off + 0.8, b + off - 0.8
                if bx1 <= 0 or bx0 >= 32:
                    continue
                c = svg.mix(stone, svg.light(stone, 0.2) if rng.random() < 0.5 else svg.dark(stone, 0.12), 0.5)
                clip = doc.clip_rect(x0, y0, 32, 64)
                doc.add(svg.rect(x0 + bx0, y0 + top + 0.8, bx1 - bx0, h - 1.6, c, rx=1.5,
                                 extra='clip-path="%s"' % clip))
                # Lit upper lip of each block.
                doc.add(svg.line(x0 + max(bx0, 0) + 1, y0 + top + 1.6, x0 + min(bx1, 32) - 1, y0 + top + 1.6,
                                 svg.light(c, 0.3), 1.0, opacity=0.9))
    # Moss (weed) hanging from the top, the same at both edges so runs of faces join.
    moss = pal["moss"] if shade == "lit" else svg.dark(pal["moss"], 0.25)
    pts = [(0, 0)]
    for x in range(0, 33, 4):
        depth = 3 + 4 * (0.5 + 0.5 * math.sin(x * math.tau / 32 * 2 + 1.0)) + (3 if x in (12, 24) else 0)
        pts.append((x, depth))
    pts.append((32, 0))
    doc.add(svg.polygon([(x0 + x, y0 + y) for x, y in pts], moss))
    doc.add(svg.polyline([(x0 + x, y0 + y) for x, y in pts[1:-1]], svg.dark(moss, 0.35), 0.8))
    # Foot: darker earth and a contact line.
    doc.add(svg.rect(x0, y0 + 60, 32, 4, svg.dark(pal["mortar"], 0.2)))
    if outline_side == "left":
        doc.add(svg.rect(x0 + 1, y0, 2.2, 64, svg.INK))
        doc.add(svg.rect(x0 + 3.2, y0, 1.2, 64, svg.light(stone, 0.35), opacity=0.8))
    elif outline_side == "right":
        doc.add(svg.rect(x0 + 28.8, y0, 2.2, 64, svg.INK))


def _top_base(doc, pal, x0, y0, stage):
    """The 32 x 32 pattern every top shares (seamless), so runs of wall tops join."""
    rng = random.Random(300 if stage == "jungle" else 400)
    top = pal["top"]
    doc.add(svg.rect(x0, y0, 32, 32, svg.light(top, 0.1)))
    clip = doc.clip_rect(x0, y0, 32, 32)
    doc.open('clip-path="%s"' % clip)
    for _ in range(7):
        x, y, r = rng.uniform(0, 32), rng.uniform(0, 32), rng.uniform(4, 8)
        col = svg.light(top, 0.3) if rng.random() < 0.5 else svg.dark(top, 0.2)
        for px, py in wrapped(32, x, y, r + 1):
            doc.add(svg.ellipse(x0 + px, y0 + py, r, r * 0.8, _soft(doc, col, 0.8)))
    for _ in range(6):
        x, y = rng.uniform(0, 32), rng.uniform(0, 32)
        for px, py in wrapped(32, x, y, 5):
            if stage == "jungle":
                doc.add(_tuft(x0 + px, y0 + py + 3, svg.dark(top, 0.35), svg.light(top, 0.5), 0.8))
            else:
                col = ["#ff7f6e", "#ffb35a", "#b65ad8"][int(x) % 3]
                doc.add(svg.circle(x0 + px, y0 + py, 1.8, col, svg.dark(col, 0.5), 0.6))
    doc.close()


def _top_rims(doc, pal, x0, y0, mask):
    lip = svg.light(pal["stone"], 0.25)
    # Front edges (-x: left, -z: bottom) get a stone lip where the wall ends.
    if not mask & 1:
        doc.add(svg.rect(x0 + 1, y0, 3.5, 32, lip))
        doc.add(svg.rect(x0 + 4.5, y0, 0.8, 32, svg.dark(pal["top"], 0.4)))
    if not mask & 4:
        doc.add(svg.rect(x0, y0 + 27.5, 32, 3.5, svg.dark(pal["stone"], 0.05)))
        doc.add(svg.rect(x0, y0 + 26.7, 32, 0.8, svg.dark(pal["top"], 0.4)))
    # Back edges (+x: right, +z: top): a lip and the outline of the silhouette.
    if not mask & 2:
        doc.add(svg.rect(x0 + 26.5, y0, 3, 32, svg.dark(pal["stone"], 0.1)))
        doc.add(svg.rect(x0 + 29, y0, 2.2, 32, svg.INK))
    if not mask & 8:
        doc.add(svg.rect(x0, y0 + 1.5, 32, 3, lip))
        doc.add(svg.rect(x0, y0 + 0.8, 32, 2.0, svg.INK))


def wall(doc, stage):
    pal = STAGES[stage]
    doc.add(svg.rect(0, 0, 256, 256, svg.dark(pal["stone"], 0.4)))
    _face(doc, pal, 0, 0, "lit", None, 1)
    _face(doc, pal, 0, 64, "lit", "left", 1)
    _face(doc, pal, 128, 0, "shade", None, 2)
    _face(doc, pal, 128, 64, "shade", "right", 2)
    for m in range(16):
        x0, y0 = (m % 8) * 32, 128 + (m // 8) * 32
        _top_base(doc, pal, x0, y0, stage)
        _top_rims(doc, pal, x0, y0, m)
