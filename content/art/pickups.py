"""Pick-ups and the craft's shot: coins, extra lives, health, the figures' specials.

Pick-up sheets are 16 frames of 32 x 32 with the ground point at (16, 24): the thing floats over
a faint shadow and turns (30 ms a frame, so a sheet plays in half a second)."""

import math

import craft
import iso
import svg

GOLD = "#f7b928"
GREEN = "#3fcf4f"
RED = "#ec3a3a"


def _shadow(doc, cx=16, cy=24, rx=6.5, ry=2.4):
    doc.add(svg.ellipse(cx, cy, rx, ry, "#10101a", opacity=0.3))


def _disc(doc, cx, cy, r, theta, face, rim, emblem):
    """A disc turning about the vertical axis: its rim band, then its face squeezed by cos."""
    c = math.cos(theta)
    s = math.sin(theta)
    thick = 2.2
    fx = cx + s * thick / 2
    bx = cx - s * thick / 2
    w = max(abs(c) * r, 0.01)
    # Outline of the whole coin, then the rim and the face.
    hull = [(bx + w * math.cos(a), cy + r * math.sin(a)) for a in (k * math.tau / 24 for k in range(24))]
    hull += [(fx + w * math.cos(a), cy + r * math.sin(a)) for a in (k * math.tau / 24 for k in range(24))]
    sil = svg.convex_hull(hull)
    doc.add(svg.polygon(sil, svg.INK, svg.INK, 2 * svg.OUTLINE))
    doc.add(svg.polygon(sil, svg.dark(rim, 0.25)))
    doc.add(svg.ellipse(fx, cy, w, r, doc.lit(face, 1.2), svg.dark(face, 0.35), 0.8))
    if abs(c) > 0.25:
        doc.add('<g transform="translate(%s,%s) scale(%s,1)">' % (svg.fmt(fx), svg.fmt(cy), svg.fmt(abs(c))))
        doc.add(emblem)
        doc.add("</g>")


def _star(r_out, r_in, points=5, rot=-math.pi / 2):
    return [(math.cos(rot + k * math.pi / points) * (r_out if k % 2 == 0 else r_in),
             math.sin(rot + k * math.pi / points) * (r_out if k % 2 == 0 else r_in)) for k in range(2 * points)]


def coin(doc):
    emblem = (svg.circle(0, 0, 5.2, None, svg.dark(GOLD, 0.2), 0.8)
              + svg.polygon(_star(3.6, 1.6), svg.light(GOLD, 0.55), svg.dark(GOLD, 0.35), 0.6))
    for k in range(16):
        doc.frame(k, 16, 32, 32)
        _shadow(doc)
        _disc(doc, 16, 12, 7.5, math.pi * k / 16, GOLD, "#c98a10", emblem)
        if k in (0, 1, 15):
            doc.add(svg.polygon([(x + 11, y + 7) for x, y in _star(3.2, 0.7, 4)], "#ffffff", opacity=0.9))
        doc.end_frame()


def health(doc):
    cross = svg.polygon([(-1.6, -4.6), (1.6, -4.6), (1.6, -1.6), (4.6, -1.6), (4.6, 1.6), (1.6, 1.6), (1.6, 4.6),
                         (-1.6, 4.6), (-1.6, 1.6), (-4.6, 1.6), (-4.6, -1.6), (-1.6, -1.6)], "#ffffff",
                        svg.dark(RED, 0.4), 0.7)
    for k in range(16):
        doc.frame(k, 16, 32, 32)
        _shadow(doc)
        _disc(doc, 16, 12, 7.8, math.pi * k / 16, RED, "#a8202a", cross)
        doc.end_frame()


def extralife(doc):
    """A green orb with the craft's white silhouette going round on it."""
    for k in range(16):
        doc.frame(k, 16, 32, 32)
        _shadow(doc)
        cx, cy, r = 16, 12, 7.8
        doc.add(svg.circle(cx, cy, r + 2.5, "#9dff8a", opacity=0.3))
        doc.add(svg.circle(cx, cy, r, doc.ball(GREEN, 1.1), svg.INK, svg.OUTLINE))
        for side in (0.0, math.pi):
            phi = math.tau * k / 16 + side
            if math.cos(phi) <= 0.15:
                continue
            x = cx + math.sin(phi) * r * 0.55
            sx = math.cos(phi)
            doc.add('<g transform="translate(%s,%s) scale(%s,1)">' % (svg.fmt(x), svg.fmt(cy + 0.5), svg.fmt(sx)))
            doc.add(svg.polygon([(0, -6), (4.6, 3.6), (1.5, 2.4), (0, 4.8), (-1.5, 2.4), (-4.6, 3.6)], "#ffffff",
                                svg.dark(GREEN, 0.5), 0.8))
            doc.add("</g>")
        doc.add(svg.ellipse(cx - 3, cy - 4, 2.2, 1.2, "#ffffff", opacity=0.8))
        doc.end_frame()


def special(doc, figure):
    """A gem in the figure's colour turning a quarter turn in 16 frames (it looks the same after a
    quarter), with a ring in the figure's second colour under it."""
    hull, acc, _ = craft.FIGURES[figure]
    for k in range(16):
        doc.frame(k, 16, 32, 32)
        _shadow(doc, rx=7)
        sc = iso.Scene(16, 24)
        sc.doc = doc
        turn = (math.pi / 2) * k / 16.0
        yc, h, r = 14.5, 8.5, 7.0
        top, bottom = (0, yc + h, 0), (0, yc - h, 0)
        ring = [(r * math.cos(turn + i * math.pi / 2), yc, r * math.sin(turn + i * math.pi / 2)) for i in range(4)]
        inside = (0, yc, 0)
        for i in range(4):
            j = (i + 1) % 4
            sc.face([ring[i], ring[j], top], hull, inside=inside, edge=0.5)
            sc.face([ring[i], ring[j], bottom], svg.dark(hull, 0.1), inside=inside, edge=0.5)
        halo = [sc.p(q) for q in iso.ground_ellipse(9, 9, 3.0, 24)]
        doc.add(svg.polygon(halo, None, acc, 2.2, opacity=0.85))
        doc.add(sc.render())
        tip = sc.p(top)
        tw = 2.5 + 1.5 * math.sin(math.tau * k / 16)
        doc.add(svg.polygon([(x + tip[0] - 3, y + tip[1] + 4) for x, y in _star(tw, 0.6, 4)], "#ffffff", opacity=0.9))
        doc.end_frame()


def shot(doc):
    """A ball of light: a hot core in an orange halo, flickering over 4 frames."""
    for k in range(4):
        doc.frame(k, 4, 16, 16)
        r = 6.6 + (0.6 if k % 2 else 0.0)
        doc.add(svg.circle(8, 8, r, "#ff8a1e", opacity=0.45))
        rot = k * math.pi / 8
        doc.add(svg.polygon([(8 + x, 8 + y) for x, y in _star(6.2, 2.8, 4, rot)], "#ffc23a", "#e0620a", 0.8))
        doc.add(svg.circle(8, 8, 3.3, "#fff4b8"))
        doc.add(svg.circle(7.3, 7.3, 1.5, "#ffffff"))
        doc.end_frame()
