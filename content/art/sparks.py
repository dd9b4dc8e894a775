"""Particle pictures: white, soft-edged shapes that an effect tints with its particles' colours
(the particle quad stretches the whole picture over itself, so each fills its square and fades
to nothing at the rim).

    spark  a round dot with a bright core (sparks, glows, bursts)
    puff   a soft cloud (smoke, dust, trails)
    star   a four-pointed glint (sparkles of pick-ups and teleports)"""

import math

import svg


def spark(doc):
    doc.add(svg.circle(16, 16, 16, doc.radial([(0, "#ffffff", 1.0), (0.25, "#ffffff", 0.9), (0.55, "#ffffff", 0.35),
                                               (1, "#ffffff", 0.0)], cx=0.5, cy=0.5, r=0.5)))


def puff(doc):
    soft = doc.radial([(0, "#ffffff", 0.85), (0.5, "#f2f2f2", 0.55), (1, "#e6e6e6", 0.0)], cx=0.5, cy=0.5, r=0.5)
    for x, y, r in ((16, 17, 14), (11, 13, 8), (21, 12, 8), (16, 20, 10)):
        doc.add(svg.circle(x, y, r, soft))


def star(doc):
    glow = doc.radial([(0, "#ffffff", 0.8), (0.4, "#ffffff", 0.25), (1, "#ffffff", 0.0)], cx=0.5, cy=0.5, r=0.5)
    doc.add(svg.circle(16, 16, 16, glow))
    points = []
    for k in range(8):
        r = 15.5 if k % 2 == 0 else 2.6
        a = -math.pi / 2 + k * math.pi / 4
        points.append((16 + r * math.cos(a), 16 + r * math.sin(a)))
    doc.add(svg.polygon(points, "#ffffff"))
    doc.add(svg.circle(16, 16, 3.2, "#ffffff"))

