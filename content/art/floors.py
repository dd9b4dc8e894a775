"""Floor pictures: ice and mud (ground quads that repeat, seamless), the boost and one-way plates
(one cell each, their pattern running along v, the direction they push), and the stopper square.

The plates are scrolled along v by the game (objects.xml moves v by a negative amount a second),
so the arrows travel towards +v, the way they point: down in the picture."""

import math
import random

import svg


def wrapped(size, x, y, margin):
    """Copies of a position so that a detail near an edge also shows across it (seamless)."""
    xs = [x] + ([x + size] if x < margin else []) + ([x - size] if x > size - margin else [])
    ys = [y] + ([y + size] if y < margin else []) + ([y - size] if y > size - margin else [])
    return [(a, b) for a in xs for b in ys]


def _soft(doc, colour, opacity):
    """A fill that fades out towards the shape's rim (no filters: they would break the seams)."""
    return doc.radial([(0, colour, opacity), (0.6, colour, opacity * 0.7), (1, colour, 0.0)], cx=0.5, cy=0.5, r=0.5)


def ice(doc):
    size = 128
    rng = random.Random(41)
    base = "#c6ecf8"
    doc.add(svg.rect(0, 0, size, size, base))
    # Soft lighter and darker sheets.
    for _ in range(14):
        x, y, r = rng.uniform(0, size), rng.uniform(0, size), rng.uniform(10, 26)
        col = svg.light(base, 0.5) if rng.random() < 0.5 else svg.mix(base, "#8fcbe6", 0.6)
        for px, py in wrapped(size, x, y, r + 2):
            doc.add(svg.ellipse(px, py, r, r * 0.6, _soft(doc, col, 0.5)))
    # Cracks.
    for _ in range(7):
        x, y = rng.uniform(0, size), rng.uniform(0, size)
        pts = [(0.0, 0.0)]
        a = rng.uniform(0, math.tau)
        for _ in range(4):
            a += rng.uniform(-0.7, 0.7)
            step = rng.uniform(5, 11)
            pts.append((pts[-1][0] + step * math.cos(a), pts[-1][1] + step * math.sin(a)))
        for px, py in wrapped(size, x, y, 45):
            p = [(px + u, py + v) for u, v in pts]
            doc.add(svg.polyline([(u + 0.8, v + 0.8) for u, v in p], "#ffffff", 1.0, opacity=0.9))
            doc.add(svg.polyline(p, "#7fb8d6", 0.9))
    # Glints: short bright streaks, all slanting the same way.
    for _ in range(10):
        x, y = rng.uniform(0, size), rng.uniform(0, size)
        for px, py in wrapped(size, x, y, 12):
            doc.add(svg.line(px - 5, py + 3, px + 5, py - 3, "#ffffff", 1.6, opacity=0.85))


def mud(doc):
    size = 128
    rng = random.Random(43)
    base = "#7a5030"
    doc.add(svg.rect(0, 0, size, size, base))
    for _ in range(12):
        x, y, r = rng.uniform(0, size), rng.uniform(0, size), rng.uniform(9, 22)
        col = svg.dark(base, 0.35) if rng.random() < 0.6 else svg.light(base, 0.15)
        shape = svg.blob(0, 0, r, rng, lumps=7, wobble=0.3, squash=0.7)
        for px, py in wrapped(size, x, y, r * 1.4 + 2):
            doc.add(svg.polygon([(px + u, py + v) for u, v in shape], _soft(doc, col, 0.7)))
    # Ridges: lit on their upper edge.
    for _ in range(10):
        x, y = rng.uniform(0, size), rng.uniform(0, size)
        w = rng.uniform(8, 16)
        for px, py in wrapped(size, x, y, w + 2):
            d = "M %s %s Q %s %s %s %s" % (svg.fmt(px - w), svg.fmt(py), svg.fmt(px), svg.fmt(py - 4),
                                          svg.fmt(px + w), svg.fmt(py))
            doc.add(svg.path(d, None, svg.light(base, 0.35), 1.4, opacity=0.8))
            doc.add(svg.path(d, None, svg.dark(base, 0.4), 1.0, opacity=0.8, extra='transform="translate(0,1.6)"'))
    # Bubbles.
    for _ in range(9):
        x, y, r = rng.uniform(0, size), rng.uniform(0, size), rng.uniform(1.8, 4.0)
        for px, py in wrapped(size, x, y, r + 1):
            doc.add(svg.circle(px, py, r, svg.dark(base, 0.15), svg.dark(base, 0.55), 0.9))
            doc.add(svg.circle(px - r * 0.35, py - r * 0.35, r * 0.3, svg.light(base, 0.6)))


def _plate(doc, base, rail):
    size = 64
    doc.add(svg.rect(0, 0, size, size, base))
    doc.add(svg.rect(0, 0, size, size, doc.linear([(0, svg.light(base, 0.15)), (0.5, base), (1, svg.dark(base, 0.15))],
                                                   0, 0, 1, 0)))
    # Side rails (the cell's left and right edges), with rivets.
    for x in (0, size - 7):
        doc.add(svg.rect(x, 0, 7, size, rail))
        doc.add(svg.line(x + 0.5 if x == 0 else x + 0.5, 0, x + 0.5, size, svg.dark(rail, 0.5), 1.0))
        doc.add(svg.line(x + 6.5, 0, x + 6.5, size, svg.dark(rail, 0.5), 1.0))
        for y in (8, 40):
            doc.add(svg.circle(x + 3.5, y, 1.3, svg.light(rail, 0.5), svg.dark(rail, 0.5), 0.6))


def _chevron(y, w, h, t):
    """A chevron pointing down (towards +v), its tip at y."""
    return [(32 - w, y - h), (32, y), (32 + w, y - h), (32 + w, y - h + t), (32, y + t), (32 - w, y - h + t)]


def boost(doc):
    _plate(doc, "#e8661a", "#6b3a22")
    for y in (26, 58):
        pts = _chevron(y, 17, 13, 8)
        doc.add(svg.polygon([(x, v + 1.5) for x, v in pts], svg.dark("#e8661a", 0.45)))
        doc.add(svg.polygon(pts, doc.linear([(0, "#fff3a0"), (1, "#ffc21a")], 0, 0, 0, 1), "#8a3a10", 1.2))
    # The arrows wrap round: pieces that leave at the bottom come back at the top.
    pts = _chevron(58 - 64, 17, 13, 8)
    doc.add(svg.polygon(pts, doc.linear([(0, "#fff3a0"), (1, "#ffc21a")], 0, 0, 0, 1), "#8a3a10", 1.2))


def oneway(doc):
    _plate(doc, "#3f6496", "#243650")
    for y in (14, 30, 46, 62):
        pts = _chevron(y, 12, 8, 4)
        doc.add(svg.polygon([(x, v + 1.2) for x, v in pts], svg.dark("#3f6496", 0.5)))
        doc.add(svg.polygon(pts, "#e8f2ff", "#1a2840", 0.9))
    doc.add(svg.polygon(_chevron(62 - 64, 12, 8, 4), "#e8f2ff", "#1a2840", 0.9))


def stopper(doc):
    """A rubber square on the floor with a bold yellow frame: the craft stops dead on it."""
    def iso_pt(x, z):
        c = math.sqrt(0.5)
        return (32 + c * (x - z), 16 - 0.5 * c * (x + z))

    def square(h):
        return [iso_pt(-h, -h), iso_pt(h, -h), iso_pt(h, h), iso_pt(-h, h)]

    doc.add(svg.polygon(square(15), svg.INK, svg.INK, 2 * svg.OUTLINE))
    doc.add(svg.polygon(square(15), doc.lit("#ffc21a")))
    doc.add(svg.polygon(square(11), svg.INK))
    doc.add(svg.polygon(square(10), doc.lit("#3c3c48")))
    doc.add(svg.polygon(square(5.5), None, "#ffc21a", 1.6))
    for k in range(4):
        a = iso_pt(-15 + 7.5 * k, -15)
        b = iso_pt(-15 + 7.5 * k + 3, -11)
        doc.add(svg.line(a[0], a[1], b[0], b[1], svg.INK, 1.2))
