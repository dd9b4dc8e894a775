"""Full-screen pictures: the backdrops drawn behind a level (the deep jungle, the deep sea) and the
level selection's stage pictures. All are designed at 1024 x 768."""

import math
import random

import craft
import iso
import svg

W, H = 1024, 768


def _leaf(x, y, length, width, angle):
    """A pointed leaf from (x, y) along angle (degrees), as a path."""
    a = math.radians(angle)
    ca, sa = math.cos(a), math.sin(a)

    def p(u, v):
        return (x + u * ca - v * sa, y + u * sa + v * ca)

    tip = p(length, 0)
    l1, l2 = p(length * 0.3, width), p(length * 0.75, width * 0.7)
    r1, r2 = p(length * 0.75, -width * 0.7), p(length * 0.3, -width)
    return "M %s %s C %s %s %s %s %s %s C %s %s %s %s %s %s Z" % (
        svg.fmt(x), svg.fmt(y), svg.fmt(l1[0]), svg.fmt(l1[1]), svg.fmt(l2[0]), svg.fmt(l2[1]), svg.fmt(tip[0]),
        svg.fmt(tip[1]), svg.fmt(r1[0]), svg.fmt(r1[1]), svg.fmt(r2[0]), svg.fmt(r2[1]), svg.fmt(x), svg.fmt(y))


def _frond(doc, x, y, length, angle, colour, rng, outline=None, leaves=9):
    """A palm-like frond: a curved stem with leaves on both sides."""
    a = math.radians(angle)
    stem = []
    for i in range(leaves + 1):
        t = i / float(leaves)
        bend = 0.35 * t * t
        stem.append((x + length * t * math.cos(a + bend), y + length * t * math.sin(a + bend)))
    parts = []
    for i in range(1, leaves + 1):
        sx, sy = stem[i]
        d = math.degrees(a + 0.35 * (i / float(leaves)) ** 2)
        ll = length * 0.38 * (1.0 - 0.6 * i / leaves)
        for side in (-1, 1):
            parts.append(_leaf(sx, sy, ll, ll * 0.22, d + side * (55 + rng.uniform(-8, 8))))
    if outline:
        for d in parts:
            doc.add(svg.path(d, outline, outline, 4.0))
        doc.add(svg.polyline(stem, outline, 6.0))
    doc.add(svg.polyline(stem, svg.dark(colour, 0.3), 2.5))
    for d in parts:
        doc.add(svg.path(d, colour))


def _canopy_tree(doc, x, base, height, colour, rng, outline=None):
    trunk = svg.dark(colour, 0.45)
    w = height * 0.06
    doc.add(svg.polygon([(x - w, base), (x - w * 0.6, base - height * 0.6), (x + w * 0.6, base - height * 0.6),
                         (x + w, base)], trunk, outline, 3 if outline else None))
    for k in range(7):
        r = height * rng.uniform(0.14, 0.22)
        cx = x + rng.uniform(-height * 0.22, height * 0.22)
        cy = base - height * rng.uniform(0.55, 0.95)
        pts = svg.blob(cx, cy, r, rng, lumps=8, wobble=0.18)
        doc.add(svg.path(svg.smooth_path(pts), svg.mix(colour, svg.light(colour, 0.3), rng.uniform(0, 0.6)),
                         outline, 3 if outline else None))


def _rays(doc, x, y, count, spread, length, colour, opacity, rng):
    for i in range(count):
        a = math.radians(70 + spread * (i / max(count - 1, 1) - 0.5) + rng.uniform(-3, 3))
        w = rng.uniform(20, 60)
        p0 = (x + rng.uniform(-80, 80), y)
        p1 = (p0[0] + length * math.cos(a) - w, p0[1] + length * math.sin(a))
        p2 = (p0[0] + length * math.cos(a) + w, p0[1] + length * math.sin(a))
        doc.add(svg.polygon([p0, p1, p2], doc.linear([(0, colour, opacity), (1, colour, 0.0)], 0, 0, 0, 1)))


def _bubbles(doc, rng, count, area, colour="#cfefff"):
    x0, y0, x1, y1 = area
    for _ in range(count):
        x, y, r = rng.uniform(x0, x1), rng.uniform(y0, y1), rng.uniform(2, 7)
        doc.add(svg.circle(x, y, r, None, colour, 1.2, opacity=0.6))
        doc.add(svg.circle(x - r * 0.35, y - r * 0.35, r * 0.25, "#ffffff", opacity=0.7))


def _fish(doc, x, y, size, colour, flip=False):
    s = -1 if flip else 1
    body = "M %s %s q %s %s %s 0 q %s %s %s 0 Z" % (
        svg.fmt(x), svg.fmt(y), svg.fmt(s * size * 0.6), svg.fmt(-size * 0.45), svg.fmt(s * size * 1.2),
        svg.fmt(-s * size * 0.6), svg.fmt(size * 0.45), svg.fmt(-s * size * 1.2))
    tail = [(x, y), (x - s * size * 0.45, y - size * 0.3), (x - s * size * 0.45, y + size * 0.3)]
    doc.add(svg.polygon(tail, colour))
    doc.add(svg.path(body, colour))
    doc.add(svg.circle(x + s * size * 0.95, y - size * 0.05, size * 0.07, "#ffffff"))


def _coral_bush(doc, x, base, size, colour, rng, outline=None):
    branches = []
    for k in range(6):
        a = math.radians(-90 + rng.uniform(-55, 55))
        length = size * rng.uniform(0.5, 1.0)
        pts = [(x + rng.uniform(-size * 0.15, size * 0.15), base)]
        for j in range(1, 4):
            a += rng.uniform(-0.3, 0.3)
            pts.append((pts[-1][0] + length / 3 * math.cos(a), pts[-1][1] + length / 3 * math.sin(a)))
        branches.append(pts)
    wid = size * 0.11
    if outline:
        for br in branches:
            doc.add(svg.path(svg.smooth_path(br, closed=False), None, outline, wid + 5))
    for br in branches:
        doc.add(svg.path(svg.smooth_path(br, closed=False), None, colour, wid))
        x1, y1 = br[-1]
        doc.add(svg.circle(x1, y1, wid * 0.6, svg.light(colour, 0.3)))


def _vignette(doc, strength=0.55):
    doc.add(svg.rect(0, 0, W, H, doc.radial([(0.55, "#000000", 0.0), (1, "#000000", strength)], cx=0.5, cy=0.5, r=0.75)))


# -- backdrops behind a level ----------------------------------------------------------------
def backdrop(doc, stage):
    rng = random.Random(61 if stage == "jungle" else 62)
    if stage == "jungle":
        doc.add(svg.rect(0, 0, W, H, doc.linear([(0, "#0f2a1a"), (0.5, "#1c4a2a"), (1, "#0c2216")], 0, 0, 0, 1)))
        # Mist in the depths, and layers of fronds growing in from the edges.
        doc.add(svg.ellipse(512, 400, 420, 260, doc.radial([(0, "#4f8a5a", 0.55), (1, "#4f8a5a", 0.0)], cx=0.5,
                                                             cy=0.5, r=0.5)))
        for layer, col in enumerate(("#1f4d2c", "#18402a", "#123222")):
            for _ in range(14):
                side = rng.choice(("l", "r", "t", "b"))
                if side == "l":
                    x, y, a = -20, rng.uniform(0, H), rng.uniform(-30, 30)
                elif side == "r":
                    x, y, a = W + 20, rng.uniform(0, H), 180 + rng.uniform(-30, 30)
                elif side == "t":
                    x, y, a = rng.uniform(0, W), -20, 90 + rng.uniform(-40, 40)
                else:
                    x, y, a = rng.uniform(0, W), H + 20, -90 + rng.uniform(-40, 40)
                _frond(doc, x, y, rng.uniform(180, 300) * (1 + 0.2 * layer), a, col, rng)
        for _ in range(40):
            x, y = rng.uniform(0, W), rng.uniform(0, H)
            doc.add(svg.circle(x, y, rng.uniform(1, 2.5), "#d8ffb0", opacity=rng.uniform(0.2, 0.5)))
    else:
        doc.add(svg.rect(0, 0, W, H, doc.linear([(0, "#1d6f8a"), (0.45, "#0f3f66"), (1, "#071a38")], 0, 0, 0, 1)))
        _rays(doc, 300, -40, 7, 40, 900, "#bff4ff", 0.18, rng)
        for k in range(3):
            y = H - 60 - k * 50
            pts = [(x, y + rng.uniform(-40, 30)) for x in range(-40, W + 81, 80)]
            col = svg.mix("#0a2a44", "#14506a", k / 3.0)
            doc.add(svg.path(svg.smooth_path(pts + [(W + 40, H + 10), (-40, H + 10)]), col, opacity=0.8))
        for _ in range(6):
            _coral_bush(doc, rng.uniform(0, W), H - rng.uniform(10, 60), rng.uniform(60, 110), "#123c52", rng)
        _bubbles(doc, rng, 40, (0, 0, W, H))
        for _ in range(60):
            doc.add(svg.circle(rng.uniform(0, W), rng.uniform(0, H), rng.uniform(0.8, 2), "#d8f4ff",
                               opacity=rng.uniform(0.2, 0.5)))
    _vignette(doc, 0.5)


# -- level selection pictures ----------------------------------------------------------------
# The centres of the level selection's level buttons (menu.xml, page "level_menu": id_start1 to
# id_start9, one for each demo level), which the stage pictures join into a route.
LEVEL_NODES = [(96, 200), (224, 250), (352, 200), (480, 250), (480, 390), (352, 440), (224, 390), (96, 440),
               (96, 580)]


def levelmenu(doc, stage):
    """The level selection's picture of a stage: a vista with the route of the level buttons over it,
    the craft flying above the route, the right third left calm for the info panel."""
    rng = random.Random(71 if stage == "jungle" else 72)
    if stage == "jungle":
        _jungle_vista(doc, rng)
        _route(doc, "#fff4c8", "#6a4a1c")
    else:
        _reef_vista(doc, rng)
        _route(doc, "#d8f8ff", "#0f3a5a")
    _vignette(doc, 0.45)


def _route(doc, colour, ink):
    """A soft glow under each level button and a dotted trail from one to the next."""
    glow = doc.radial([(0, colour, 0.55), (0.6, colour, 0.22), (1, colour, 0.0)], cx=0.5, cy=0.5, r=0.5)
    for x, y in LEVEL_NODES:
        doc.add(svg.ellipse(x, y, 58, 40, glow))
    for (x0, y0), (x1, y1) in zip(LEVEL_NODES, LEVEL_NODES[1:]):
        length = math.hypot(x1 - x0, y1 - y0)
        # The trail leaves the buttons (radius 22) and their glow free.
        steps = int((length - 64) // 14)
        for i in range(steps + 1):
            t = (32 + i * (length - 64) / max(steps, 1)) / length
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            doc.add(svg.circle(x, y, 3.4, colour, ink, 1.6, opacity=0.9))


def _jungle_vista(doc, rng):
    doc.add(svg.rect(0, 0, W, H, doc.linear([(0, "#f6d48a"), (0.35, "#b8dc9a"), (0.6, "#6fae6a"), (1, "#2f6a3a")],
                                            0, 0, 0, 1)))
    doc.add(svg.circle(760, 170, 70, "#fff2c0", opacity=0.9))
    doc.add(svg.circle(760, 170, 120, "#fff2c0", opacity=0.25))
    # Hills, far to near, each with its own row of trees; the river winds through the two
    # nearest, whose trees keep to its banks.
    river = "M 494 406 C 520 470 420 520 470 580 C 520 640 380 700 420 780 L 600 780 C 560 700 660 640 600 580 " \
            "C 540 520 620 470 500 406 Z"
    layers = [("#8fbf86", 330, 60), ("#6aa466", 400, 80), ("#4a8a4e", 480, 100), ("#336f3c", 560, 130)]
    for i, (col, y, th) in enumerate(layers):
        pts = [(x, y + rng.uniform(-30, 20)) for x in range(-60, W + 121, 120)]
        doc.add(svg.path(svg.smooth_path(pts + [(W + 60, H + 10), (-60, H + 10)]), col))
        if i == 3:
            doc.add(svg.path(river, doc.linear([(0, "#d4f0ea"), (1, "#3fa0b0")], 0, 0, 0, 1)))
        for _ in range(9):
            x = rng.uniform(-20, W + 20)
            if i >= 2 and 380 < x < 660:
                continue
            _canopy_tree(doc, x, y + 30, th * rng.uniform(0.7, 1.2), svg.dark(col, 0.1), rng)
    # Old stones by the river.
    for x, y, w_, h_ in ((330, 600, 40, 70), (380, 620, 30, 50), (690, 610, 44, 80)):
        doc.add(svg.rect(x, y - h_, w_, h_, doc.lit("#b49c6c"), svg.INK, 3, rx=6))
        doc.add(svg.line(x + 6, y - h_ * 0.5, x + w_ - 6, y - h_ * 0.5, svg.dark("#b49c6c", 0.4), 2))
    # Foreground fronds and vines from the top corners.
    for x, y, a in ((-30, 740, -40), (-40, 600, -10), (1054, 760, 220), (1060, 620, 190), (120, 790, -80),
                    (900, 800, -100)):
        _frond(doc, x, y, rng.uniform(260, 340), a, "#2f7a34", rng, outline="#143a1c")
    for x in (40, 90, 960, 1000):
        d = "M %d -10 C %d 120 %d 200 %d %d" % (x, x + 30, x - 20, x + 10, rng.randint(220, 330))
        doc.add(svg.path(d, None, "#143a1c", 7))
        doc.add(svg.path(d, None, "#3f8a3a", 4))
    # The canopy overhead, shading the page's heading and counters; the vines hang from it.
    edge = [(x, 104 + rng.uniform(-16, 14)) for x in range(W + 40, -41, -48)]
    doc.add(svg.path(svg.smooth_path([(-60, -40), (W + 60, -40)] + edge),
                     doc.linear([(0, "#0e2e18"), (0.7, "#1a4a28"), (1, "#24603a")], 0, 0, 0, 1), "#0c2414", 3))
    for x, y in edge:
        for angle in (60, 90, 120):
            length = rng.uniform(34, 52)
            leaf = _leaf(x + rng.uniform(-12, 12), y - 12, length, length * 0.28, angle + rng.uniform(-12, 12))
            doc.add(svg.path(leaf, rng.choice(("#2f7a34", "#3a8a3c", "#266a2e")), "#0c2414", 2))
    # The craft sweeping over the valley, under the canopy.
    sc = iso.Scene(515, 180)
    sc.doc = doc
    craft.draw_craft(sc, iso.craft_heading(13), "#ff7f1e", "#fff6e6", "swept", scale=4.2, hover=0)
    doc.add('<g opacity="0.95">' + sc.render() + "</g>")


def _reef_vista(doc, rng):
    doc.add(svg.rect(0, 0, W, H, doc.linear([(0, "#5fd0e0"), (0.3, "#2a8fb0"), (0.7, "#115580"), (1, "#0a3050")],
                                            0, 0, 0, 1)))
    _rays(doc, 420, -20, 9, 50, 900, "#e8ffff", 0.22, rng)
    # Far reef silhouettes, then the sand.
    for k, col in enumerate(("#1f6f8f", "#185f7a", "#124a66")):
        y = 430 + k * 60
        pts = [(x, y + rng.uniform(-50, 20)) for x in range(-60, W + 121, 100)]
        doc.add(svg.path(svg.smooth_path(pts + [(W + 60, H + 10), (-60, H + 10)]), col))
        for _ in range(5):
            _coral_bush(doc, rng.uniform(0, W), y + 20, rng.uniform(50, 90), svg.dark(col, 0.15), rng)
    sand = [(x, 640 + rng.uniform(-20, 15)) for x in range(-60, W + 121, 120)]
    doc.add(svg.path(svg.smooth_path(sand + [(W + 60, H + 10), (-60, H + 10)]),
                     doc.linear([(0, "#e8d6a0"), (1, "#b89a5e")], 0, 0, 0, 1)))
    # A sunken stone arch.
    doc.add(svg.path("M 600 650 L 600 520 Q 660 450 720 520 L 720 650 L 690 650 L 690 530 Q 660 495 630 530 "
                     "L 630 650 Z", doc.lit("#4f8a98"), svg.INK, 3))
    # Fish schools, clear of the route.
    for sx, sy, n, col, flip in ((300, 560, 9, "#ffb35a", False), (450, 640, 7, "#ff7fb4", True),
                                 (180, 120, 6, "#ffe46a", False)):
        for i in range(n):
            _fish(doc, sx + rng.uniform(-70, 70), sy + rng.uniform(-40, 40), rng.uniform(14, 22), col, flip)
    # Foreground corals on both sides.
    for x, size, col in ((60, 260, "#ff7f6e"), (170, 180, "#b65ad8"), (900, 250, "#ffb35a"), (990, 190, "#ff7f6e")):
        _coral_bush(doc, x, H + 10, size, col, rng, outline="#2a1030")
    for x in (280, 360, 700, 820):
        for k in range(5):
            d = "M %d %d q %d -60 %d -120" % (x + k * 8, H + 5, rng.randint(-30, 30), rng.randint(-10, 10))
            doc.add(svg.path(d, None, "#0f3a2a", 7))
            doc.add(svg.path(d, None, "#3fbf8a", 4))
    # The craft gliding past, above the route.
    sc = iso.Scene(515, 150)
    sc.doc = doc
    craft.draw_craft(sc, iso.craft_heading(12), "#2e64f0", "#ffd23a", "vtail", scale=4.2, hover=0)
    doc.add(sc.render())
    _bubbles(doc, rng, 45, (0, 0, W, H))
