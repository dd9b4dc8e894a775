"""Enemies: the violet beetle that walks after the craft (16 facings), its defeat, and the red
crystal sentry that stands guard (16 frames turning)."""

import math
import random

import iso
import svg

FRAME = 64
GROUND = (32, 40)
VIOLET = "#8c3ad8"
VIOLET_DARK = "#4a1d86"
EYE = "#ff3048"
CRIMSON = "#e2284c"


def _ellipsoid(scene, to_world, centre, radii, colour, layer, strength=1.0, upper_only=False):
    pts = []
    f0, r0, y0 = centre
    for i in range(28):
        a = math.tau * i / 28
        for j in range(0 if upper_only else -3, 4):
            b = math.pi / 2 * j / 4
            pts.append(to_world(f0 + radii[0] * math.cos(b) * math.cos(a), r0 + radii[1] * math.cos(b) * math.sin(a),
                                y0 + radii[2] * math.sin(b)))
    pts.append(to_world(f0, r0, y0 + radii[2]))
    sil = svg.convex_hull([scene.p(q) for q in pts])
    c = to_world(*centre)
    scene.flat(iso.depth(c), svg.polygon(sil, scene.doc.ball(colour, strength), svg.dark(colour, 0.3), 0.8), sil,
               layer=layer)
    return sil


def _leg(scene, to_world, f, side, colour, spread=1.0, lift=0.0):
    hip = to_world(f, 8 * side, 6)
    knee = to_world(f + 2 * math.copysign(1, f or 1) * spread, 15 * side * spread, 10 + lift)
    foot = to_world(f + 4 * math.copysign(1, f or 1) * spread, 18 * side * spread, 0 + lift)
    p = [scene.p(q) for q in (hip, knee, foot)]
    d = iso.depth(knee)
    text = svg.polyline(p, svg.INK, 4.2) + svg.polyline(p, colour, 2.0)
    return d, text


def draw_beetle(scene, heading, body=VIOLET, eyes=EYE, dead=False, scale=1.35):
    tw = iso.heading_frame(heading)

    def W(f, r, y):
        return tw(f * scale, r * scale, y * scale)

    centre = W(0, 0, 9)
    # Legs: the far side's behind the body, the near side's in front.
    leg_c = svg.dark(body, 0.55)
    for side in (-1, 1):
        for f in (-7, 0, 7):
            d, text = _leg(scene, W, f, side, leg_c, spread=1.25 if dead else 1.0, lift=-2 if dead else 0)
            near = iso.depth(W(0, 12 * side, 6)) < iso.depth(centre)
            scene.add(d, text, None, layer=2 if near else 0)
    # Head, then the shell over it.
    head_c = W(13, 0, 7)
    head_in_front = iso.depth(head_c) < iso.depth(centre)
    hsc_layer = 2 if head_in_front else 0
    _ellipsoid(scene, W, (13, 0, 7), (6.5, 7, 5.5), svg.dark(body, 0.35), hsc_layer)
    # Mandibles.
    for s in (-1, 1):
        mp = [scene.p(W(16, 3.5 * s, 5)), scene.p(W(21, 4.5 * s, 4.5)), scene.p(W(23, 1.5 * s, 4))]
        scene.add(iso.depth(W(20, 3 * s, 5)), svg.polyline(mp, svg.INK, 4.0) + svg.polyline(mp, "#e9d7ff", 2.0),
                  None, layer=hsc_layer)
    # Eyes, seen when the head turns to the viewer.
    for s in (-1, 1):
        e = W(17.5, 3.2 * s, 8.5)
        n = (e[0] - head_c[0], e[1] - head_c[1], e[2] - head_c[2])
        if iso.faces_viewer(n):
            p = scene.p(e)
            col = "#8a8a96" if dead else eyes
            glow = "" if dead else svg.circle(p[0], p[1], 3.2, col, opacity=0.35)
            mark = (svg.line(p[0] - 1.5, p[1] - 1.5, p[0] + 1.5, p[1] + 1.5, svg.INK, 1.0)
                    + svg.line(p[0] - 1.5, p[1] + 1.5, p[0] + 1.5, p[1] - 1.5, svg.INK, 1.0)) if dead else \
                svg.circle(p[0] - 0.5, p[1] - 0.6, 0.7, "#ffffff")
            scene.add(iso.depth(e) - 0.5, glow + svg.circle(p[0], p[1], 1.9, col, svg.INK, 0.9) + mark, None,
                      layer=hsc_layer)
    _ellipsoid(scene, W, (-1, 0, 9), (15, 11.5, 8), body, 1, strength=1.2)
    # The shell's split along the back and a row of spikes.
    ridge = [scene.p(W(f, 0, 9 + 8 * math.sqrt(max(0.0, 1 - ((f + 1) / 15.0) ** 2)))) for f in range(-14, 13, 2)]
    scene.add(iso.depth(centre) - 50, svg.polyline(ridge, VIOLET_DARK, 1.4), None, layer=1)
    if not dead:
        for f in (-8, -1, 6):
            base = 9 + 8 * math.sqrt(max(0.0, 1 - ((f + 1) / 15.0) ** 2))
            for s in (-1, 1):
                b0 = W(f - 2, 3 * s, base - 0.5)
                b1 = W(f + 2, 3 * s, base - 0.5)
                tip = W(f - 1, 5 * s, base + 5)
                pts = [scene.p(b0), scene.p(tip), scene.p(b1)]
                scene.add(iso.depth(tip) - 40, svg.polygon(pts, "#ff7a9c", svg.INK, 1.2), None, layer=1)


def enemy_sheet(doc):
    for k in range(16):
        doc.frame(k, 16, FRAME, FRAME)
        sc = iso.Scene(*GROUND)
        sc.doc = doc
        draw_beetle(sc, iso.walker_heading(k))
        doc.add(sc.render())
        doc.end_frame()


def enemy_dead_sheet(doc):
    """The beetle flattened and grey, sparks and smoke looping over it."""
    rng = random.Random(11)
    sparks = [(rng.uniform(0, math.tau), rng.uniform(0, 1)) for _ in range(5)]
    for k in range(16):
        doc.frame(k, 16, FRAME, FRAME)
        sc = iso.Scene(32, 42)
        sc.doc = doc
        draw_beetle(sc, iso.walker_heading(2), body="#7a6a8e", dead=True)
        doc.add(sc.render())
        t0 = k / 16.0
        for j, (a, ph) in enumerate(sparks):
            t = (t0 + ph) % 1.0
            r = 6 + 14 * t
            x, y = 32 + r * math.cos(a), 30 + r * math.sin(a) * 0.6 - 8 * t
            if t < 0.7:
                doc.add(svg.circle(x, y, 2.2 * (1 - t) + 0.6, "#ffe066", svg.INK, 0.8))
        for j in range(3):
            t = (t0 + j / 3.0) % 1.0
            doc.add(svg.circle(30 + j * 3 + 5 * t, 26 - 20 * t, 3 + 3 * t, "#5e5670", opacity=0.7 * (1 - t) + 0.1))
        doc.end_frame()


def _prism(scene, cx, cz, radius, y0, y1, tip, colour, angle, layer=1, sides=6):
    ring0 = [(cx + radius * math.cos(angle + math.tau * i / sides), y0, cz + radius * math.sin(angle + math.tau * i / sides))
             for i in range(sides)]
    ring1 = [(p[0], y1, p[2]) for p in ring0]
    apex = (cx, y1 + tip, cz)
    inside = (cx, (y0 + y1) / 2, cz)
    for i in range(sides):
        j = (i + 1) % sides
        scene.face([ring0[i], ring0[j], ring1[j], ring1[i]], colour, layer=layer, inside=inside)
        scene.face([ring1[i], ring1[j], apex], svg.light(colour, 0.15), layer=layer, inside=inside, bias=-0.3)


def sentry_sheet(doc):
    """A stone plinth with a cluster of red crystals turning a quarter turn in 16 frames, and a
    glowing eye in the middle crystal."""
    for k in range(16):
        doc.frame(k, 16, FRAME, FRAME)
        sc = iso.Scene(*GROUND)
        sc.doc = doc
        iso.cylinder(sc, 17, 0, 5, "#6e6480", segments=6, layer=0)
        turn = (math.pi / 2) * k / 16.0
        for i in range(4):
            a = turn + i * math.pi / 2 + math.pi / 4
            cx, cz = 10 * math.cos(a), 10 * math.sin(a)
            # Each small crystal is its own solid, drawn in depth order with the others.
            sub = iso.Scene(*GROUND)
            sub.doc = doc
            _prism(sub, cx, cz, 3.8, 5, 15, 7, CRIMSON, a)
            d = iso.depth((cx, 8, cz))
            under = "".join(u for (_, _, _, u, _) in sub.parts if u)
            fills = sub.render().split("\n", 1)[-1] if under else sub.render()
            sc.add(d, fills, "<g>" + under + "</g>", layer=1)
        main = iso.Scene(*GROUND)
        main.doc = doc
        _prism(main, 0, 0, 6.5, 5, 27, 10, "#ff3a5c", turn)
        under = "".join(u for (_, _, _, u, _) in main.parts if u)
        fills = main.render().split("\n", 1)[-1]
        sc.add(iso.depth((0, 16, 0)), fills, "<g>" + under + "</g>", layer=1)
        doc.add(sc.render())
        # The eye pulses.
        e = sc.p((0, 20, 0))
        pulse = 0.5 + 0.5 * math.sin(math.tau * k / 16.0)
        doc.add(svg.circle(e[0], e[1], 4.5 + pulse, "#ffd0dc", opacity=0.35 + 0.3 * pulse))
        doc.add(svg.ellipse(e[0], e[1], 2.6, 2.0, "#fff4c8", svg.INK, 1.0))
        doc.add(svg.circle(e[0], e[1], 1.0, "#2a0a16"))
        doc.end_frame()
