"""The player's craft: one hull, six figures told apart by colour and fins, 16 facings a sheet.

Sheets: craft_<figure> (drive), craft_<figure>_hit (a white flash with sparks),
craft_<figure>_fire (a muzzle flash at the nose), craft_<figure>_outline (the silhouette the game
shows where something stands in front of the craft), each 16 frames of 64 x 64 with the ground point
at (32, 40); craft_dead (the grey wreck turning, smoking), the same layout; hud_<figure>, one
64 x 64 badge for the heads-up display."""

import math
import random

import iso
import svg

FRAME = 64
GROUND = (32, 40)

# Figure: hull colour, accent colour, fin kind.
FIGURES = {
    "tim": ("#ff7f1e", "#fff6e6", "swept"),
    "tak": ("#2e64f0", "#ffd23a", "vtail"),
    "spo": ("#e4eef8", "#27bfe6", "skis"),
    "pat": ("#46b448", "#d08a3a", "wings"),
    "elt": ("#ffcf26", "#17b3ab", "tallfin"),
    "dan": ("#ff66a6", "#7a8296", "ram"),
}
GLASS = "#23405e"
ENGINE = "#ffb02e"


def _half_width(u):
    """Half width of the hull at u in -1 (tail) .. 1 (nose), as a fraction of the widest."""
    return math.sqrt(max(0.0, 1.0 - u * u)) * (1.0 - 0.3 * u) ** 1.1


def _outline(length, width, inset, samples=26):
    """The hull's footprint (forward, right) from the nose round the right side and back."""
    half = length / 2.0
    centre = 1.0
    out = []
    for i in range(samples):
        t = math.pi * 2 * i / samples
        u = math.cos(t)
        w = width * _half_width(u) - inset
        f = centre + u * (half - inset * 0.8)
        out.append((f, math.sin(t) * max(w, 0.4)))
    return out


def _tint(colour, tint):
    return svg.mix(colour, tint[0], tint[1]) if tint else colour


def draw_craft(scene, heading, hull, accent, fins, tint=None, scale=1.2, hover=4.0, fire=False, wreck=False):
    """Adds the craft's parts to a scene. tint = (colour, amount) blends every colour."""
    to_world = iso.heading_frame(heading)

    def W(f, r, y):
        return to_world(f * scale, r * scale, y * scale)

    hull_c = _tint(hull, tint)
    acc_c = _tint(accent, tint)
    centre = W(1, 0, hover + 4)
    y0, y1, y2 = hover, hover + 3.5, hover + 6.5
    bot = _outline(32, 12, 3.0)
    mid = _outline(32, 12, 0.0)
    top = _outline(32, 12, 2.2)
    n = len(mid)
    # Hull sides: a lower and an upper band of quads (culled to the visible ones).
    for i in range(n):
        j = (i + 1) % n
        for (a0, ya), (a1, yb) in (((bot, y0), (mid, y1)), ((mid, y1), (top, y2))):
            quad = [W(a0[i][0], a0[i][1], ya), W(a0[j][0], a0[j][1], ya), W(a1[j][0], a1[j][1], yb),
                    W(a1[i][0], a1[i][1], yb)]
            scene.face(quad, hull_c, layer=1, inside=centre, edge=0.6)
    # Hull top, softly shaded, with the figure's stripe along the middle.
    top_pts = [scene.p(W(f, r, y2)) for f, r in top]
    scene.flat(iso.depth(centre) - 100,
               svg.polygon(top_pts, scene.doc.lit(svg.light(hull_c, 0.12)), svg.dark(hull_c, 0.2), 0.8),
               top_pts, layer=1)
    stripe = [(13, 1.3), (13, -1.3), (-11, -2.2), (-11, 2.2)]
    if not wreck:
        scene.flat(iso.depth(centre) - 101,
                   svg.polygon([scene.p(W(f, r, y2 + 0.05)) for f, r in stripe], acc_c), layer=1)
    # Canopy: the upper half of an ellipsoid, glass with a glint.
    cf, cr, cy = 3.5, 0.0, y2
    dome = []
    for i in range(24):
        a = math.tau * i / 24
        for b in (0.0, 0.35, 0.7, 1.05, 1.4):
            dome.append(W(cf + 6.5 * math.cos(b) * math.cos(a), cr + 4.6 * math.cos(b) * math.sin(a),
                          cy + 4.6 * math.sin(b)))
    dome.append(W(cf, cr, cy + 4.6))
    sil = svg.convex_hull([scene.p(q) for q in dome])
    glass = _tint(GLASS if not wreck else "#3a3a44", tint)
    d_c = iso.depth(W(cf, cr, cy + 2))
    xs = [p[0] for p in sil]
    ys = [p[1] for p in sil]
    gx, gy = min(xs) + (max(xs) - min(xs)) * 0.32, min(ys) + (max(ys) - min(ys)) * 0.3
    glint = "" if wreck else svg.ellipse(gx, gy, 1.6, 1.0, "#ffffff", opacity=0.9)
    scene.flat(d_c, svg.polygon(sil, scene.doc.ball(glass, 1.3), svg.INK, 1.2) + glint, sil, layer=2)
    # Engine at the tail: a glowing nozzle facing backwards.
    back = W(-16.2, 0, hover + 3.8)
    nozzle = [W(-16.2, 2.6 * math.cos(t), hover + 3.8 + 2.2 * math.sin(t))
              for t in (math.tau * k / 16 for k in range(16))]
    if iso.faces_viewer(iso.outward(nozzle[:3], centre)):
        glow = _tint("#fff3b0" if fire else ENGINE, tint) if not wreck else "#4a4646"
        p2 = [scene.p(q) for q in nozzle]
        scene.flat(iso.depth(back) - 0.5, svg.polygon(p2, glow, svg.dark(hull_c, 0.5), 1.0), p2, layer=2)
    _fins(scene, W, fins, acc_c, hull_c, centre, y2, wreck)
    if fire:
        tip = scene.p(W(20.5, 0, hover + 4.5))
        star = []
        for k in range(12):
            rr = 6.5 if k % 2 == 0 else 2.6
            a = math.tau * k / 12 + 0.2
            star.append((tip[0] + rr * math.cos(a), tip[1] + rr * 0.8 * math.sin(a)))
        scene.add(-1000, svg.circle(tip[0], tip[1], 6, "#ffe680", opacity=0.45)
                  + svg.polygon(star, "#fff7c2", "#ff9d1c", 1.0) + svg.circle(tip[0], tip[1], 1.8, "#ffffff"),
                  None, layer=3)


def _fins(scene, W, kind, acc, hull, centre, ytop, wreck):
    def fin(poly, colour=acc, layer=2):
        # A thin plate: both sides drawn, shaded by the side that faces the viewer.
        pts3 = [W(*q) for q in poly]
        scene.face(pts3, colour, layer=layer, cull=False, inside=centre, edge=0.9)

    def slab(poly_top, thick, colour=acc, layer=2):
        """A flat plate with a little thickness: its edges and its top."""
        top = [W(f, r, y) for f, r, y in poly_top]
        bot = [W(f, r, y - thick) for f, r, y in poly_top]
        c = iso.centroid(top)
        inside = (c[0], c[1] - thick / 2, c[2])
        k = len(top)
        for i in range(k):
            j = (i + 1) % k
            scene.face([bot[i], bot[j], top[j], top[i]], colour, layer=layer, inside=inside, edge=0.6)
        scene.face(top, colour, layer=layer, inside=inside, edge=0.8, cull=False)

    if wreck:
        fin([(-5, 4, ytop), (-12, 4, ytop), (-13, 5, ytop + 5)], "#6a6870")
        return
    if kind == "swept":
        for s in (-1, 1):
            fin([(-3, 5 * s, ytop), (-12, 5 * s, ytop), (-16, 6 * s, ytop + 9), (-12.5, 6 * s, ytop + 9)])
    elif kind == "vtail":
        for s in (-1, 1):
            fin([(-4, 4 * s, ytop), (-13, 4 * s, ytop), (-16, 10 * s, ytop + 7), (-12, 10 * s, ytop + 7)])
    elif kind == "skis":
        for s in (-1, 1):
            slab([(13, 14 * s, 5), (13, 11 * s, 5), (-11, 11 * s, 5), (-11, 14 * s, 5)], 3,
                 layer=1 if s else 1)
        fin([(-6, 0, ytop), (-13, 0, ytop), (-14.5, 0, ytop + 6), (-11, 0, ytop + 6)])
    elif kind == "wings":
        for s in (-1, 1):
            slab([(4, 10 * s, 8.5), (-7, 10 * s, 8.5), (-9, 19 * s, 8.5), (-3, 19 * s, 8.5)], 2)
    elif kind == "tallfin":
        fin([(-2, 0, ytop), (-13, 0, ytop), (-16, 0, ytop + 12), (-12, 0, ytop + 12), (-9, 0, ytop + 6),
             (-7, 0, ytop + 7)])
        tip = W(-14, 0, ytop + 13.5)
        p = scene.p(tip)
        scene.flat(iso.depth(tip) - 0.2, svg.circle(p[0], p[1], 2.2, scene.doc.ball(acc), svg.INK, 1.0),
                   svg.convex_hull([(p[0] + 2.2 * math.cos(a), p[1] + 2.2 * math.sin(a))
                                    for a in (k * math.tau / 8 for k in range(8))]), layer=2)
    elif kind == "ram":
        slab([(21, 0, 8), (15, 8, 8), (12, 8, 8), (12, -8, 8), (15, -8, 8)], 4, acc, layer=2)
        for s in (-1, 1):
            fin([(-5, 5 * s, ytop), (-12, 5 * s, ytop), (-14, 5 * s, ytop + 5), (-10, 5 * s, ytop + 5)])


def _scene(doc):
    sc = iso.Scene(*GROUND)
    sc.doc = doc
    return sc


def sheet(doc, figure, variant):
    """A 16-facing sheet of one figure: variant "move", "hit" or "fire"."""
    hull, acc, fins = FIGURES[figure]
    rng = random.Random(sum(map(ord, figure + variant)))
    for k in range(16):
        doc.frame(k, 16, FRAME, FRAME)
        sc = _scene(doc)
        h = iso.craft_heading(k)
        if variant == "hit":
            draw_craft(sc, h, hull, acc, fins, tint=("#ffffff", 0.55))
        else:
            draw_craft(sc, h, hull, acc, fins, fire=(variant == "fire"))
        doc.add(sc.render())
        if variant == "hit":
            _sparks(doc, rng, 32, 30, "#ff3b2f", 6)
        doc.end_frame()


def outline_sheet(doc, figure):
    """The craft's outline: the drive sheet's 16 facings as a silhouette, a light rim in the
    figure's colour round a see-through fill, ringed in ink. The game draws it over everything
    just before the craft, so it shows only where something stands in front of the craft."""
    hull, acc, fins = FIGURES[figure]
    look = doc.outline_filter(svg.light(hull, 0.55), hull, 0.5)
    for k in range(16):
        doc.frame(k, 16, FRAME, FRAME)
        sc = _scene(doc)
        draw_craft(sc, iso.craft_heading(k), hull, acc, fins)
        doc.open('filter="%s"' % look)
        doc.add(sc.render())
        doc.close()
        doc.end_frame()


def _sparks(doc, rng, cx, cy, colour, count):
    for i in range(count):
        a = rng.uniform(0, math.tau)
        r0, r1 = rng.uniform(9, 12), rng.uniform(15, 19)
        doc.add(svg.line(cx + r0 * math.cos(a), cy + r0 * math.sin(a) * 0.8, cx + r1 * math.cos(a),
                         cy + r1 * math.sin(a) * 0.8, svg.INK, 3.2))
        doc.add(svg.line(cx + r0 * math.cos(a), cy + r0 * math.sin(a) * 0.8, cx + r1 * math.cos(a),
                         cy + r1 * math.sin(a) * 0.8, colour if i % 2 else "#ffd34a", 1.6))


def dead_sheet(doc):
    """The wreck turning a full circle in 16 frames, burning, with smoke that rises and loops."""
    rng = random.Random(7)
    puffs = [(rng.uniform(-6, 6), rng.uniform(0, 1), rng.uniform(3, 5)) for _ in range(4)]
    for k in range(16):
        doc.frame(k, 16, FRAME, FRAME)
        sc = _scene(doc)
        draw_craft(sc, iso.craft_heading(k), "#7d7a80", "#5d5a62", "swept", hover=1.0, wreck=True)
        doc.add(sc.render())
        # Flames flicker on the hull.
        for j in range(3):
            fx = 32 + (j - 1) * 6 + rng.uniform(-1, 1)
            fy = 30 + rng.uniform(-1, 1)
            hgt = 6 + 3 * math.sin(k * 1.7 + j * 2.1)
            flame = [(fx - 3, fy), (fx - 1.5, fy - hgt * 0.6), (fx, fy - hgt), (fx + 1.5, fy - hgt * 0.55),
                     (fx + 3, fy)]
            doc.add(svg.path(svg.smooth_path(flame), "#ff8a1a", svg.INK, 1.2))
            doc.add(svg.path(svg.smooth_path([(fx - 1.4, fy), (fx, fy - hgt * 0.6), (fx + 1.4, fy)]), "#ffe35a"))
        # Smoke: puffs rising one after the other; phase by frame so the loop closes.
        for j, (dx, ph, r) in enumerate(puffs):
            t = ((k / 16.0) + j / len(puffs)) % 1.0
            y = 26 - t * 22
            rr = r * (0.6 + t)
            doc.add(svg.circle(32 + dx + t * 4, y, rr, "#57535e", opacity=0.75 * (1 - t) + 0.1))
        doc.end_frame()


def hud_badge(doc, figure):
    """The figure's badge: the craft, larger, on a round plate ringed in its colour."""
    hull, acc, fins = FIGURES[figure]
    doc.add(svg.circle(32, 32, 29, svg.INK))
    doc.add(svg.circle(32, 32, 27, doc.radial([(0, "#3a4a66"), (1, "#141a2a")], cx=0.4, cy=0.35, r=0.8)))
    doc.add(svg.circle(32, 32, 27, None, hull, 3.5))
    doc.add(svg.circle(32, 32, 27, None, svg.light(hull, 0.5), 1.0, opacity=0.8))
    sc = iso.Scene(33, 42)
    sc.doc = doc
    draw_craft(sc, iso.craft_heading(13), hull, acc, fins, scale=1.3, hover=1.0)
    doc.add(sc.render())
