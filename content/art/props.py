"""Things standing in a level: shadows, decorations, crates and their goals, breakable blocks,
switches, memory stones and their symbols, bumpers, teleporters and the level's goal.

Colours tell the rules: crates warm wood on amber goals, breakables cracked grey stone,
switches turquoise (the barriers they turn off share the colour), teleporters and their targets
blue, the goal gold on green, bumpers chrome with an amber ring."""

import math
import random

import iso
import svg

TURQUOISE = "#20d6c8"
TELE = "#3f7dff"
TELE_LIGHT = "#a8d2ff"
AMBER = "#ffb020"
WOOD = "#c98a4b"
STONE = "#b3aea4"
MEMORY = "#8d97aa"
SYMBOLS = [("#ff6a3a", "sun"), ("#44d06a", "leaf"), ("#3a8cff", "drop"), ("#ffd23a", "star")]


def _scene(doc, cx, cy):
    sc = iso.Scene(cx, cy)
    sc.doc = doc
    return sc


# -- shadows ---------------------------------------------------------------------------------
def shadow_round(doc):
    doc.add(svg.ellipse(32, 16, 14, 7, "#100c1c", opacity=0.42, extra='filter="%s"' % doc.blur(1.2)))


def shadow_square(doc):
    doc.add(svg.polygon([(32, 6.5), (51.5, 16), (32, 25.5), (12.5, 16)], "#100c1c", opacity=0.42,
                        extra='filter="%s"' % doc.blur(1.0)))


# -- boxes -----------------------------------------------------------------------------------
def box(sc, hx, hz, y0, y1, colour, layer=1, top_colour=None):
    """An upright box centred on the ground point; returns its three visible faces as functions
    (u, v) -> pixel, for drawing on them: "top" (u along +x, v along +z), "left" (the -x face,
    u from +z to -z, v from the bottom up) and "right" (the -z face, u from -x to +x)."""
    c = [(sx * hx, y, sz * hz) for y in (y0, y1) for sz in (-1, 1) for sx in (-1, 1)]
    inside = (0, (y0 + y1) / 2, 0)
    # c index: y0: 0(-,-) 1(+,-) 2(-,+) 3(+,+); y1: 4..7 the same.
    sc.face([c[4], c[5], c[7], c[6]], top_colour or colour, layer=layer, inside=inside)
    sc.face([c[0], c[2], c[6], c[4]], colour, layer=layer, inside=inside)
    sc.face([c[0], c[1], c[5], c[4]], colour, layer=layer, inside=inside)

    def top(u, v):
        return sc.p((-hx + 2 * hx * u, y1, -hz + 2 * hz * v))

    def left(u, v):
        return sc.p((-hx, y0 + (y1 - y0) * v, hz - 2 * hz * u))

    def right(u, v):
        return sc.p((-hx + 2 * hx * u, y0 + (y1 - y0) * v, -hz))

    return {"top": top, "left": left, "right": right}


def _seg(face, u0, v0, u1, v1, colour, width=1.0):
    a, b = face(u0, v0), face(u1, v1)
    return svg.line(a[0], a[1], b[0], b[1], colour, width)


def _quad(face, u0, v0, u1, v1, fill, stroke=None, width=0.8):
    return svg.polygon([face(u0, v0), face(u1, v0), face(u1, v1), face(u0, v1)], fill, stroke, width)


def _crate_faces(doc, faces, wood):
    out = []
    for name, shade in (("top", 0.0), ("left", 0.05), ("right", 0.25)):
        f = faces[name]
        base = svg.dark(wood, shade)
        line_c = svg.dark(base, 0.45)
        # Planks.
        for k in (1, 2, 3):
            out.append(_seg(f, 0.08, k / 4.0, 0.92, k / 4.0, line_c, 0.8))
        # Frame boards and a cross brace.
        out.append(_quad(f, 0, 0, 1, 0.12, svg.light(base, 0.12), line_c))
        out.append(_quad(f, 0, 0.88, 1, 1, svg.light(base, 0.12), line_c))
        out.append(_quad(f, 0, 0, 0.12, 1, svg.light(base, 0.16), line_c))
        out.append(_quad(f, 0.88, 0, 1, 1, svg.light(base, 0.16), line_c))
        brace = [f(0.12, 0.12), f(0.26, 0.12), f(0.88, 0.74), f(0.88, 0.88), f(0.74, 0.88), f(0.12, 0.26)]
        out.append(svg.polygon(brace, svg.light(base, 0.1), line_c, 0.8))
        # Nails at the corners.
        for u, v in ((0.06, 0.06), (0.94, 0.06), (0.06, 0.94), (0.94, 0.94)):
            p = f(u, v)
            out.append(svg.circle(p[0], p[1], 0.8, "#5a4a3e"))
    doc.add("\n".join(out))


def crate(doc, done=False):
    sc = _scene(doc, 32, 44)
    faces = box(sc, 13, 13, 0, 24, WOOD)
    doc.add(sc.render())
    _crate_faces(doc, faces, WOOD)
    if done:
        # A green stamp on the lid and a glow at the foot: it sits on its goal.
        c = faces["top"](0.5, 0.5)
        doc.add(_check(c[0], c[1], 1.0))
        base = [sc.p(q) for q in iso.ground_ellipse(19, 19, 0, 28)]
        doc.body.insert(0, svg.polygon(base, "#7dff8a", opacity=0.45))


def crate_done(doc):
    crate(doc, done=True)


def _check(x, y, k):
    chk = [(x - 5 * k, y), (x - 1.5 * k, y + 3.5 * k), (x + 6 * k, y - 4 * k)]
    return svg.polyline(chk, svg.INK, 6.0 * k) + svg.polyline(chk, "#6cff7a", 3.0 * k)


def _ground_square(sc, half, inset=0.0):
    h = half - inset
    return [sc.p(q) for q in ((-h, 0, -h), (h, 0, -h), (h, 0, h), (-h, 0, h))]


def crate_goal(doc, done=False):
    sc = _scene(doc, 32, 16)
    sq = _ground_square(sc, 15)
    colour = "#52e05e" if done else AMBER
    doc.add(svg.polygon(sq, colour, opacity=0.35 if done else 0.18))
    doc.add(svg.polygon(sq, None, svg.INK, 3.2, extra='stroke-dasharray="%s"' % ("none" if done else "5 3")))
    doc.add(svg.polygon(sq, None, colour, 1.6, extra='stroke-dasharray="%s"' % ("none" if done else "5 3")))
    # Corner brackets.
    for sx, sz in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        a = sc.p((sx * 15, 0, sz * 9))
        b = sc.p((sx * 15, 0, sz * 15))
        c = sc.p((sx * 9, 0, sz * 15))
        doc.add(svg.polyline([a, b, c], svg.INK, 4.5) + svg.polyline([a, b, c], svg.light(colour, 0.2), 2.4))
    if done:
        doc.add(_check(32, 16, 0.8))


def crate_goal_done(doc):
    crate_goal(doc, done=True)


def breakable(doc):
    """A grey stone block, cracked through, chips at its foot."""
    sc = _scene(doc, 32, 44)
    faces = box(sc, 13, 13, 0, 23, STONE)
    doc.add(sc.render())
    rng = random.Random(5)
    for name in ("top", "left", "right"):
        f = faces[name]
        line_c = svg.dark(STONE, 0.6)
        # Block seams.
        doc.add(_seg(f, 0.0, 0.5, 1.0, 0.5, svg.dark(STONE, 0.3), 0.7) if name != "top" else "")
        # A crack that forks.
        u, v = rng.uniform(0.3, 0.7), 1.0 if name != "top" else 0.0
        pts = [f(u, v)]
        for step in range(4):
            u += rng.uniform(-0.18, 0.18)
            v += -0.22 if name != "top" else 0.22
            pts.append(f(min(max(u, 0.05), 0.95), v))
        hl = [(p[0] + 0.9, p[1] + 0.9) for p in pts]
        doc.add(svg.polyline(hl, svg.light(STONE, 0.45), 1.0))
        doc.add(svg.polyline(pts, svg.INK, 2.0))
        fork = [pts[2], f(min(max(u + 0.25, 0.05), 0.95), 0.45 if name != "top" else 0.55)]
        doc.add(svg.polyline(fork, svg.INK, 1.4))
    # Chips that fell off, at its foot.
    for x, y, r in ((14, 43, 2.6), (49, 41, 2.2), (19, 47, 1.8), (44, 47, 1.6)):
        chip = svg.blob(x, y, r, rng, lumps=5, wobble=0.3, squash=0.8)
        doc.add(svg.polygon(chip, doc.lit(STONE), svg.INK, 1.2))
    # Knocked-off corner on top.
    t = faces["top"]
    doc.add(svg.polygon([t(0.72, 1.0), t(1.0, 1.0), t(1.0, 0.72)], svg.dark(STONE, 0.3), svg.INK, 1.0))


# -- switch ----------------------------------------------------------------------------------
def _switch(doc, on):
    sc = _scene(doc, 32, 40)
    iso.cylinder(sc, 11, 0, 6, "#5b6272", segments=20)
    iso.cylinder(sc, 8, 6, 8, "#3c4250", segments=20)
    doc.add(sc.render())
    lift = 8 + (1.0 if on else 4.0)
    top = sc.p((0, lift, 0))
    r = 6.8
    colour = TURQUOISE if on else svg.dark(TURQUOISE, 0.35)
    if on:
        doc.add(svg.circle(top[0], top[1] - 1, 13, "#9cfff2", opacity=0.35))
    # The button: a squat dome.
    doc.add(svg.ellipse(top[0], top[1] + 1.2, r + 1.8, (r + 1.8) * 0.55, svg.INK))
    doc.add(svg.ellipse(top[0], top[1] + 1.2, r, r * 0.5, svg.dark(colour, 0.3)))
    doc.add(svg.path("M %s %s A %s %s 0 0 1 %s %s A %s %s 0 0 1 %s %s Z" % (
        svg.fmt(top[0] - r), svg.fmt(top[1]), svg.fmt(r), svg.fmt(r * 0.85), svg.fmt(top[0] + r), svg.fmt(top[1]),
        svg.fmt(r), svg.fmt(r * 0.5), svg.fmt(top[0] - r), svg.fmt(top[1])), doc.ball(colour, 1.2), svg.INK, 1.6))
    # A lightning mark.
    bolt = [(-1.2, -4.5), (2.2, -4.5), (0.4, -1.6), (2.6, -1.6), (-1.8, 3.0), (-0.4, -0.4), (-2.4, -0.4)]
    doc.add(svg.polygon([(top[0] + x * 0.9, top[1] - 1.5 + y * 0.6) for x, y in bolt],
                        "#ffffff" if on else svg.light(colour, 0.3), svg.dark(colour, 0.5), 0.6))


def switch_off(doc):
    _switch(doc, False)


def switch_on(doc):
    _switch(doc, True)


# -- memory stones ---------------------------------------------------------------------------
def _slab(sc, width, thick, height, colour):
    """An upright stone slab facing the viewer, its top rounded off."""
    # Broad face along the screen: world direction (1, 0, -1) / sqrt 2; depth along (1, 0, 1).
    ux, uz = iso.C45, -iso.C45
    dx, dz = iso.C45, iso.C45
    prof = []
    for i in range(13):
        t = i / 12.0
        s = -1 + 2 * t
        y = height - (1 - math.sqrt(max(0.0, 1 - s * s))) * 8 if abs(s) > 0.0 else height
        prof.append((s * width / 2 * (1 - 0.12 * (1 - y / height)), y))
    outline = [(-width / 2 * 1.06, 0)] + prof + [(width / 2 * 1.06, 0)]

    def pt(s, y, d):
        return (s * ux + d * dx, y, s * uz + d * dz)

    front = [pt(s, y, -thick / 2) for s, y in outline]
    back = [pt(s, y, thick / 2) for s, y in outline]
    inside = pt(0, height / 2, 0)
    k = len(outline)
    for i in range(k):
        j = (i + 1) % k
        sc.face([front[i], front[j], back[j], back[i]], colour, layer=1, inside=inside)
    sc.face(front, colour, layer=1, inside=inside, fill=sc.doc.lit(colour))
    return lambda s, y: sc.p(pt(s, y, -thick / 2))


def memory_stone(doc, done=False):
    sc = _scene(doc, 32, 44)
    face = _slab(sc, 26, 10, 32, MEMORY)
    doc.add(sc.render())
    # Moss, carved rim and the socket the symbol shows in.
    rng = random.Random(3)
    for _ in range(4):
        p = face(rng.uniform(-10, 10), rng.uniform(1, 8))
        doc.add(svg.ellipse(p[0], p[1], rng.uniform(2, 3.5), 1.4, "#5f9a4a", opacity=0.9))
    c = face(0, 21)
    ring = "#ffd760" if done else svg.dark(MEMORY, 0.35)
    doc.add(svg.circle(c[0], c[1], 7.5, svg.dark(MEMORY, 0.45), svg.INK, 1.2))
    doc.add(svg.circle(c[0], c[1], 7.5, None, ring, 1.6))
    doc.add(svg.circle(c[0] + 0.6, c[1] + 0.6, 5.2, svg.dark(MEMORY, 0.6)))
    for i in range(6):
        a = i * math.tau / 6 + 0.3
        p = (c[0] + 10.2 * math.cos(a), c[1] + 10.2 * math.sin(a) * 0.9)
        doc.add(svg.line(p[0] - 1, p[1], p[0] + 1, p[1] + 1.5, ring if done else svg.dark(MEMORY, 0.3), 1.2))
    if done:
        doc.add(svg.circle(c[0], c[1], 11, "#ffe680", opacity=0.3))
        star = [(c[0] + (4.5 if k % 2 == 0 else 1.8) * math.cos(-math.pi / 2 + k * math.pi / 4),
                 c[1] + (4.5 if k % 2 == 0 else 1.8) * math.sin(-math.pi / 2 + k * math.pi / 4)) for k in range(8)]
        doc.add(svg.polygon(star, "#fff2a8", "#c88a10", 0.8))


def memory_stone_done(doc):
    memory_stone(doc, done=True)


def memory_symbol(doc, index):
    """A glyph that shows in a stone's socket; centre (16, 29) puts it on the socket. The stone
    and its symbol stand in one plane and are drawn in either order, so the symbol covers the
    socket with an opaque disc whose edge is not smoothed: every pixel it draws is either solid or
    not drawn at all (a half-covered pixel drawn before the stone would let the ground show
    through). The glow round it is a particle effect."""
    colour, kind = SYMBOLS[index]
    cx, cy = 16, 13
    crisp = 'shape-rendering="crispEdges"'
    doc.add(svg.circle(cx, cy, 9.0, svg.INK, extra=crisp))
    doc.add(svg.circle(cx, cy, 7.6, svg.dark(colour, 0.55), extra=crisp))
    doc.add(svg.circle(cx, cy, 6.2, doc.radial([(0, svg.light(colour, 0.25)), (1, svg.dark(colour, 0.35))],
                                               cx=0.5, cy=0.45, r=0.6)))
    if kind == "sun":
        rays = []
        for k in range(8):
            a = k * math.pi / 4
            rays.append(svg.line(cx + 3.2 * math.cos(a), cy + 3.2 * math.sin(a), cx + 5.6 * math.cos(a),
                                 cy + 5.6 * math.sin(a), "#fff4d0", 1.4))
        doc.add("".join(rays))
        doc.add(svg.circle(cx, cy, 2.8, "#fff4d0", svg.INK, 0.8))
    elif kind == "leaf":
        d = "M %s %s C %s %s %s %s %s %s C %s %s %s %s %s %s Z" % tuple(
            svg.fmt(v) for v in (cx, cy - 5, cx + 5, cy - 2, cx + 3.5, cy + 3.5, cx, cy + 5, cx - 3.5, cy + 3.5,
                                 cx - 5, cy - 2, cx, cy - 5))
        doc.add(svg.path(d, "#e8ffd8", svg.INK, 0.8))
        doc.add(svg.line(cx, cy - 3, cx, cy + 4, svg.dark(colour, 0.3), 0.9))
    elif kind == "drop":
        doc.add(svg.polygon([(cx, cy - 5.2), (cx + 5.2, cy), (cx, cy + 5.2), (cx - 5.2, cy)], "#e0f0ff", svg.INK, 0.8))
        doc.add(svg.polygon([(cx, cy - 2.4), (cx + 2.4, cy), (cx, cy + 2.4), (cx - 2.4, cy)], colour))
    else:
        star = [(cx + (5.4 if k % 2 == 0 else 2.3) * math.cos(-math.pi / 2 + k * math.pi / 5),
                 cy + (5.4 if k % 2 == 0 else 2.3) * math.sin(-math.pi / 2 + k * math.pi / 5)) for k in range(10)]
        doc.add(svg.polygon(star, "#fffbe0", svg.INK, 0.8))
    doc.add(svg.ellipse(cx - 2.5, cy - 3.2, 1.5, 0.9, "#ffffff", opacity=0.7))


# -- bumper ----------------------------------------------------------------------------------
def bumper(doc):
    """A chrome post under an amber ring of lamps; one pair of lamps after the other lights up."""
    for k in range(8):
        doc.frame(k, 8, 64, 64)
        sc = _scene(doc, 32, 40)
        iso.cylinder(sc, 13, 0, 3, "#4a5060", segments=24)
        iso.cylinder(sc, 9, 3, 13, "#d8dde6", segments=24, bias=-1)
        iso.cylinder(sc, 13, 13, 17, AMBER, segments=24, bias=-2, top_fill=doc.lit("#fff1c2"))
        doc.add(sc.render())
        top = sc.p((0, 17, 0))
        doc.add(svg.ellipse(top[0], top[1], 6, 3, "#f5f7fa", svg.dark("#d8dde6", 0.3), 1.0))
        for i in range(8):
            a = i * math.tau / 8
            q = (13 * math.cos(a), 15, 13 * math.sin(a))
            n = (math.cos(a), 0, math.sin(a))
            if not iso.faces_viewer(n):
                continue
            p = sc.p(q)
            lit = i % 4 == k % 4
            if lit:
                doc.add(svg.circle(p[0], p[1], 3.6, "#fff3a0", opacity=0.55))
            doc.add(svg.circle(p[0], p[1], 1.5, "#fffbe0" if lit else "#b8740c", svg.INK, 0.6))
        doc.end_frame()


# -- teleporters -----------------------------------------------------------------------------
def _arcs(sc, radius, y, turn, count=3, span=0.9):
    out = []
    for i in range(count):
        a0 = turn + i * math.tau / count
        pts = [sc.p((radius * math.cos(a0 + span * t / 8), y, radius * math.sin(a0 + span * t / 8)))
               for t in range(9)]
        out.append(svg.polyline(pts, "#ffffff", 2.0))
    return "".join(out)


def _pad(doc, k, active):
    sc = _scene(doc, 32, 40)
    iso.cylinder(sc, 15, 0, 4, "#3b4a6e", segments=28, top_fill=doc.lit("#5a6a90"))
    doc.add(sc.render())
    ring = [sc.p(q) for q in iso.ground_ellipse(12, 12, 4.05, 32)]
    inner = [sc.p(q) for q in iso.ground_ellipse(9, 9, 4.05, 32)]
    doc.add(svg.polygon(ring, TELE, svg.INK, 1.0))
    doc.add(svg.polygon(inner, doc.radial([(0, "#e6f2ff"), (0.6, TELE_LIGHT), (1, TELE)], cx=0.5, cy=0.5, r=0.6)))
    turn = (math.tau / 3) * k / 16.0 * (2 if active else 1)
    doc.add(_arcs(sc, 10.5, 4.1, turn))
    if active:
        # A column of light with sparks rising through it.
        base = [sc.p(q) for q in iso.ground_ellipse(9, 9, 4, 24)]
        topr = [sc.p(q) for q in iso.ground_ellipse(7, 7, 44, 24)]
        col = svg.convex_hull(base + topr)
        doc.add(svg.polygon(col, doc.linear([(0, "#ffffff", 0.0), (0.5, TELE_LIGHT, 0.45), (1, "#ffffff", 0.75)],
                                            0, 0, 0, 1)))
        for i in range(5):
            t = (k / 16.0 + i / 5.0) % 1.0
            a = i * 2.1
            p = sc.p((5 * math.cos(a), 6 + 36 * t, 5 * math.sin(a)))
            doc.add(svg.circle(p[0], p[1], 1.6 * (1 - t) + 0.5, "#ffffff", opacity=1 - 0.6 * t))


def teleporter(doc):
    for k in range(16):
        doc.frame(k, 16, 64, 64)
        _pad(doc, k, False)
        doc.end_frame()


def teleporter_active(doc):
    for k in range(16):
        doc.frame(k, 16, 64, 64)
        _pad(doc, k, True)
        doc.end_frame()


def teleporter_target(doc):
    """The arrival ring painted on the floor: blue, with dashes going round."""
    for k in range(16):
        doc.frame(k, 16, 64, 32)
        sc = _scene(doc, 32, 16)
        outer = [sc.p(q) for q in iso.ground_ellipse(14, 14, 0, 40)]
        doc.add(svg.polygon(outer, TELE, opacity=0.22))
        doc.add(svg.polygon(outer, None, svg.INK, 4.2))
        doc.add(svg.polygon(outer, None, TELE, 2.2))
        turn = (math.pi / 4) * k / 16.0
        for i in range(8):
            a0 = turn + i * math.pi / 4
            pts = [sc.p((9.5 * math.cos(a0 + 0.45 * t / 4), 0, 9.5 * math.sin(a0 + 0.45 * t / 4))) for t in range(5)]
            doc.add(svg.polyline(pts, svg.INK, 3.4) + svg.polyline(pts, TELE_LIGHT, 1.6))
        c = sc.p((0, 0, 0))
        doc.add(svg.ellipse(c[0], c[1], 3.5, 1.75, TELE_LIGHT, svg.INK, 1.0))
        doc.end_frame()


# -- the level's goal ------------------------------------------------------------------------
def goal(doc):
    """A green pad with a checkered rim, a beam of gold light and a gold star turning over it."""
    for k in range(16):
        doc.frame(k, 16, 64, 64)
        sc = _scene(doc, 32, 48)
        iso.cylinder(sc, 16, 0, 3, "#2f8f46", segments=32, top_fill=doc.lit("#4fc060"))
        doc.add(sc.render())
        # Checkered rim.
        for i in range(16):
            a0, a1 = i * math.tau / 16, (i + 1) * math.tau / 16
            quad = [(13 * math.cos(a0), 3.05, 13 * math.sin(a0)), (16 * math.cos(a0), 3.05, 16 * math.sin(a0)),
                    (16 * math.cos(a1), 3.05, 16 * math.sin(a1)), (13 * math.cos(a1), 3.05, 13 * math.sin(a1))]
            doc.add(svg.polygon([sc.p(q) for q in quad], "#f4f6ee" if i % 2 == 0 else "#1f5a30"))
        base = [sc.p(q) for q in iso.ground_ellipse(9, 9, 3, 24)]
        topr = [sc.p(q) for q in iso.ground_ellipse(5, 5, 46, 24)]
        doc.add(svg.polygon(svg.convex_hull(base + topr),
                            doc.linear([(0, "#fff8d0", 0.0), (0.6, "#ffe27a", 0.35), (1, "#fff3b0", 0.7)], 0, 0, 0, 1)))
        # The star turns about the vertical axis: its width follows the cosine.
        st = _scene(doc, 32, 48)
        turn = (math.pi / 2) * k / 16.0
        yc = 30 + 1.5 * math.sin(math.tau * k / 16)
        # A flat 8-point star standing upright, seen turning.
        star = []
        for i in range(8):
            r = 10.5 if i % 2 == 0 else 4.2
            a = -math.pi / 2 + i * math.pi / 4
            u, v = r * math.cos(a), -r * math.sin(a)
            wx, wz = u * math.cos(turn) * iso.C45, -u * math.cos(turn) * iso.C45
            wx += u * math.sin(turn) * iso.C45
            wz += u * math.sin(turn) * iso.C45
            star.append(st.p((wx, yc + v, wz)))
        glow = st.p((0, yc, 0))
        doc.add(svg.circle(glow[0], glow[1], 12, "#fff2a0", opacity=0.3))
        doc.add(svg.polygon(star, doc.ball("#ffcc22", 1.2), svg.INK, svg.OUTLINE))
        doc.add(svg.circle(glow[0], glow[1], 2.2, "#fffbe6"))
        doc.end_frame()


# -- decorations -----------------------------------------------------------------------------
def _leafy(doc, blobs, colour, rng, outline=True):
    """Overlapping leafy blobs (cx, cy, r), back to front: one outline round them all, soft
    shading, a few lighter leaves on the lit side."""
    shapes = []
    for cx, cy, r in blobs:
        shapes.append(svg.smooth_path(svg.blob(cx, cy, r, rng, lumps=8, wobble=0.14)))
    if outline:
        doc.add("<g>" + "".join(svg.path(d, svg.INK, svg.INK, 2 * svg.OUTLINE) for d in shapes) + "</g>")
    for (cx, cy, r), d in zip(blobs, shapes):
        doc.add(svg.path(d, doc.ball(colour, 1.1), svg.dark(colour, 0.35), 0.8))
        for _ in range(3):
            a = rng.uniform(math.pi * 1.0, math.pi * 1.6)
            lx, ly = cx + math.cos(a) * r * 0.55, cy + math.sin(a) * r * 0.55
            doc.add(svg.ellipse(lx, ly, r * 0.22, r * 0.13, svg.light(colour, 0.45), opacity=0.8,
                                extra='transform="rotate(%d %s %s)"' % (rng.randint(-40, 10), svg.fmt(lx),
                                                                           svg.fmt(ly))))


def tree(doc):
    rng = random.Random(21)
    trunk = "#7a5234"
    # Roots and trunk.
    d = ("M 24 118 C 27 112 28 100 28 78 L 36 78 C 36 100 37 112 41 118 C 37 117 35 116 32 119 "
         "C 30 116 27 117 24 118 Z")
    doc.add(svg.ellipse(32, 118, 13, 4, "#10101c", opacity=0.25))
    doc.add(svg.path(d, doc.linear([(0, svg.light(trunk, 0.3)), (0.5, trunk), (1, svg.dark(trunk, 0.35))], 0, 0.5,
                                   1, 0.5), svg.INK, svg.OUTLINE))
    doc.add(svg.path("M 31 112 C 31 100 31 90 32 80", None, svg.dark(trunk, 0.4), 1.0))
    blobs = [(22, 58, 14), (43, 56, 14), (32, 66, 15), (19, 42, 13), (44, 40, 13), (31, 30, 15), (32, 48, 14)]
    _leafy(doc, blobs, "#3f9a3a", rng)
    # Hanging vines and a few red fruits.
    for x, y0, y1 in ((20, 66, 84), (42, 68, 88), (27, 74, 90)):
        doc.add(svg.path("M %d %d Q %d %d %d %d" % (x, y0, x - 3, (y0 + y1) / 2, x + 1, y1), None, "#2d6a2c", 1.4))
    for x, y in ((26, 50), (40, 36), (36, 60)):
        doc.add(svg.circle(x, y, 2.2, "#ff5a3c", svg.INK, 1.0))


def coral(doc):
    """A branching coral, pink-orange, for the sea stage (the tree's second variant)."""
    rng = random.Random(31)
    col = "#ff7f6e"
    doc.add(svg.ellipse(32, 118, 13, 4, "#0a1020", opacity=0.25))
    branches = [[(32, 118), (31, 96), (28, 76), (22, 56), (18, 38)],
                [(31, 100), (38, 82), (44, 64), (46, 46)],
                [(29, 84), (20, 74), (12, 62)],
                [(40, 78), (50, 72), (54, 58)],
                [(25, 62), (30, 48), (32, 30)],
                [(44, 64), (40, 50), (38, 40)]]
    widths = [8, 6.5, 5, 4.5, 5, 4]
    for br, w in zip(branches, widths):
        doc.add(svg.path(svg.smooth_path(br, closed=False), None, svg.INK, w + 2 * svg.OUTLINE))
    for br, w in zip(branches, widths):
        doc.add(svg.path(svg.smooth_path(br, closed=False), None, col, w))
        doc.add(svg.path(svg.smooth_path([(x - w * 0.18, y) for x, y in br], closed=False), None, svg.light(col, 0.35),
                         w * 0.35))
    for br, w in zip(branches, widths):
        x, y = br[-1]
        doc.add(svg.circle(x, y, w * 0.62, svg.light(col, 0.3), svg.INK, 1.2))
    for _ in range(14):
        br = rng.choice(branches)
        x, y = br[rng.randrange(1, len(br))]
        doc.add(svg.circle(x + rng.uniform(-2, 2), y + rng.uniform(-2, 2), 0.9, "#fff0e8", opacity=0.8))


def flower(doc):
    """A few flowers lying on the floor among leaves (drawn flat, as the camera sees the ground)."""
    rng = random.Random(8)
    for (x, y, col) in ((10, 15, "#ff5a8a"), (21, 12, "#ffd23a"), (17, 21, "#ffffff"), (24, 20, "#ff5a8a")):
        for _ in range(2):
            a = rng.uniform(0, math.tau)
            lx, ly = x + 4 * math.cos(a), y + 2 * math.sin(a)
            doc.add(svg.ellipse(lx, ly, 3.6, 1.5, "#3f8f3a", svg.INK, 1.0,
                                extra='transform="rotate(%d %s %s)"' % (math.degrees(a), svg.fmt(lx), svg.fmt(ly))))
        petals = []
        for k in range(5):
            a = k * math.tau / 5 + 0.3
            petals.append(svg.ellipse(x + 2.4 * math.cos(a), y + 1.2 * math.sin(a), 2.2, 1.3, col, svg.INK, 0.9))
        doc.add("".join(petals))
        doc.add(svg.ellipse(x, y, 1.4, 0.8, "#ff9a1a"))


def anemone(doc):
    """Sea anemones on the sea floor: violet-pink tentacles round a light mouth."""
    for (x, y, col, r) in ((11, 15, "#b65ad8", 5.5), (22, 19, "#ff7fb4", 5.0), (19, 10, "#5ad8c8", 4.0)):
        doc.add(svg.ellipse(x, y + 1, r + 1.5, (r + 1.5) * 0.5, "#0a1020", opacity=0.25))
        for k in range(10):
            a = k * math.tau / 10
            tx, ty = x + r * math.cos(a), y + r * 0.5 * math.sin(a) - 1.5
            doc.add(svg.line(x, y, tx, ty, svg.INK, 3.0))
            doc.add(svg.line(x, y, tx, ty, col, 1.6))
            doc.add(svg.circle(tx, ty, 1.0, svg.light(col, 0.5)))
        doc.add(svg.ellipse(x, y, r * 0.35, r * 0.2, svg.light(col, 0.5), svg.INK, 0.8))


def hedge(doc):
    """A low hedge, 32 units along x and 16 along z, about 14 high."""
    rng = random.Random(13)
    sc = _scene(doc, 32, 40)
    blobs = []
    for x in (-12, -4, 4, 12):
        for z in (4, -4):
            c = (x + rng.uniform(-1.5, 1.5), 8 + rng.uniform(-1, 1.5), z)
            blobs.append((iso.depth(c), c))
    blobs.sort(key=lambda t: -t[0])
    flat = []
    for _, c in blobs:
        p = sc.p(c)
        flat.append((p[0], p[1], 8.5))
    doc.add(svg.ellipse(32, 41, 22, 9, "#10101c", opacity=0.25))
    _leafy(doc, flat, "#3a8c3a", rng)
    for _ in range(5):
        p = rng.choice(flat)
        doc.add(svg.circle(p[0] + rng.uniform(-4, 4), p[1] + rng.uniform(-4, 2), 1.4, "#ffe6f0", svg.INK, 0.6))


def reef_rock(doc):
    """A low ridge of sea rock with coral tufts: the hedge's second variant for the sea stage."""
    rng = random.Random(17)
    sc = _scene(doc, 32, 40)
    stones = []
    for x in (-12, -4, 4, 12):
        c = (x + rng.uniform(-1.5, 1.5), 5, rng.uniform(-3, 3))
        stones.append((iso.depth(c), c))
    stones.sort(key=lambda t: -t[0])
    doc.add(svg.ellipse(32, 41, 22, 9, "#0a1020", opacity=0.25))
    shapes = []
    for _, c in stones:
        p = sc.p(c)
        shapes.append(svg.smooth_path(svg.blob(p[0], p[1], 9, rng, lumps=6, wobble=0.2, squash=0.8)))
    doc.add("<g>" + "".join(svg.path(d, svg.INK, svg.INK, 2 * svg.OUTLINE) for d in shapes) + "</g>")
    for d in shapes:
        doc.add(svg.path(d, doc.ball("#7f8fa0", 1.1), svg.dark("#7f8fa0", 0.3), 0.8))
    for _, c in stones[1:]:
        p = sc.p((c[0], 12, c[2]))
        col = rng.choice(["#ff7f6e", "#ffb35a", "#b65ad8"])
        for k in range(5):
            a = -math.pi / 2 + (k - 2) * 0.45
            doc.add(svg.line(p[0], p[1] + 3, p[0] + 5 * math.cos(a), p[1] + 3 + 5 * math.sin(a), svg.INK, 3.0))
            doc.add(svg.line(p[0], p[1] + 3, p[0] + 5 * math.cos(a), p[1] + 3 + 5 * math.sin(a), col, 1.5))
