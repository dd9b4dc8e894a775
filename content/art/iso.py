"""The game camera's view, for drawing sprites of 3D things.

The level is seen by an orthographic camera turned -45 degrees about the vertical axis and tilted
30 degrees down; object sprites stand upright, turned to face it and stretched 1.155 in height, so
one sprite pixel is one screen pixel. A world point (x, y, z) relative to an object's ground point
therefore lands at
    right = 0.7071 (x - z)              up = 0.3536 (x + z) + 0.8660 y
pixels from the sprite's centre. +x runs up and to the right on screen, +z up and to the left.

Headings are world angles atan2(z, x) in degrees. Sheets of 16 facings run clockwise on screen:
frame 0 towards the viewer, 4 to the left, 8 away, 12 to the right. The craft's frame k shows the
heading 236.25 - 22.5 k: the player picks the frame trunc((247.5 - h) / 22.5) for a velocity
heading h, the nearest of those. The enemy's frame k shows 225 - 22.5 k: an enemy walking in grid
direction d (heading 90 - 45 d) shows frame 2 d + 6."""

import math

import svg

C45 = math.sqrt(0.5)
COS30 = math.cos(math.radians(30))
SIN30 = 0.5

# The light, as the direction towards it: from the upper left of the screen and from above.
_l = (-0.63, 0.69, 0.35)
_n = math.sqrt(sum(c * c for c in _l))
LIGHT = tuple(c / _n for c in _l)


def craft_heading(frame):
    return 236.25 - 22.5 * frame


def walker_heading(frame):
    return 225.0 - 22.5 * frame


def project(p, cx=0.0, cy=0.0):
    """Sprite pixel of the world offset p = (x, y, z) from the ground point at (cx, cy)."""
    x, y, z = p
    return (cx + C45 * (x - z), cy - (C45 * SIN30 * (x + z) + COS30 * y))


def depth(p):
    """Distance along the view direction: larger is farther from the viewer."""
    x, y, z = p
    return C45 * COS30 * (x + z) - SIN30 * y


def heading_frame(h):
    """Local (forward, right, up) -> world (x, y, z) for a thing heading h degrees."""
    a = math.radians(h)
    fx, fz = math.cos(a), math.sin(a)
    rx, rz = math.sin(a), -math.cos(a)

    def to_world(f, r, y):
        return (f * fx + r * rx, y, f * fz + r * rz)

    return to_world


def normal(a, b, c):
    ux, uy, uz = (b[i] - a[i] for i in range(3))
    vx, vy, vz = (c[i] - a[i] for i in range(3))
    n = (uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx)
    ln = math.sqrt(sum(k * k for k in n)) or 1.0
    return tuple(k / ln for k in n)


def outward(poly3, inside=None):
    n = normal(poly3[0], poly3[1], poly3[2])
    if inside is not None:
        c = centroid(poly3)
        if sum((c[i] - inside[i]) * n[i] for i in range(3)) < 0:
            n = tuple(-k for k in n)
    return n


def n_dot_l(n):
    return sum(n[i] * LIGHT[i] for i in range(3))


VIEW = (-C45 * COS30, SIN30, -C45 * COS30)  # towards the viewer


def faces_viewer(n):
    return sum(n[i] * VIEW[i] for i in range(3)) > 0.0


def centroid(points):
    k = len(points)
    return tuple(sum(p[i] for p in points) / k for i in range(3))


class Scene:
    """Parts of one sprite frame, drawn back to front. Every part with `outline` joins the
    silhouette that gets the 2 px dark outline; parts keep thin inner edges of their own."""

    def __init__(self, cx, cy):
        self.cx, self.cy = cx, cy
        self.parts = []  # (depth, order, underlay text or None, fill text)

    def p(self, q):
        return project(q, self.cx, self.cy)

    def add(self, d, fill_text, underlay_text=None, layer=0):
        self.parts.append((layer, -d, len(self.parts), underlay_text, fill_text))

    def face(self, poly3, colour, layer=0, outline=True, edge=0.8, shade=True, cull=True, bias=0.0, fill=None,
             inside=None):
        """A flat 3D polygon shaded by the light; back faces are skipped when cull is set. The
        normal is turned away from `inside` (a point within the solid) when it is given."""
        n = outward(poly3, inside)
        if cull and not faces_viewer(n):
            return
        col = svg.lambert(colour, n_dot_l(n)) if shade else colour
        pts2 = [self.p(q) for q in poly3]
        f = fill or col
        # Faces of one solid share their colour at the seams; `edge` only hides the seams.
        fill_text = svg.polygon(pts2, f, col if edge else None, 0.5 if edge else None)
        under = svg.polygon(pts2, svg.INK, svg.INK, 2 * svg.OUTLINE) if outline else None
        self.add(depth(centroid(poly3)) + bias, fill_text, under, layer)

    def flat(self, d, fill_text, outline_pts=None, layer=0):
        under = svg.polygon(outline_pts, svg.INK, svg.INK, 2 * svg.OUTLINE) if outline_pts else None
        self.add(d, fill_text, under, layer)

    def render(self):
        out = []
        ordered = sorted(self.parts, key=lambda t: (t[0], t[1], t[2]))
        unders = [u for (_, _, _, u, _) in ordered if u]
        if unders:
            out.append("<g>" + "".join(unders) + "</g>")
        out.extend(f for (_, _, _, _, f) in ordered)
        return "\n".join(out)


def ground_ellipse(rx, rz, y=0.0, n=32, ox=0.0, oz=0.0):
    """A horizontal ellipse (world radii along x and z) as 3D points."""
    return [(ox + rx * math.cos(math.tau * i / n), y, oz + rz * math.sin(math.tau * i / n)) for i in range(n)]


def cylinder(scene, radius, y0, y1, colour, segments=24, top_fill=None, outline=True, layer=0, ox=0.0, oz=0.0,
             bias=0.0):
    """An upright cylinder: the visible side as shaded strips, then the top."""
    ring0 = ground_ellipse(radius, radius, y0, segments, ox, oz)
    ring1 = ground_ellipse(radius, radius, y1, segments, ox, oz)
    side_d = depth((ox, (y0 + y1) / 2, oz)) + bias
    strips = []
    for i in range(segments):
        a, b = ring0[i], ring0[(i + 1) % segments]
        c, d = ring1[(i + 1) % segments], ring1[i]
        n = outward([a, b, c], (ox, (y0 + y1) / 2, oz))
        if not faces_viewer(n):
            continue
        col = svg.lambert(colour, n_dot_l(n))
        strips.append(svg.polygon([scene.p(q) for q in (a, b, c, d)], col, col, 0.6))
    sil = svg.convex_hull([scene.p(q) for q in ring0 + ring1])
    under = svg.polygon(sil, svg.INK, svg.INK, 2 * svg.OUTLINE) if outline else None
    scene.add(side_d, "\n".join(strips), under, layer)
    top = [scene.p(q) for q in ring1]
    tf = top_fill or svg.light(colour, 0.2)
    scene.add(side_d - 0.01, svg.polygon(top, tf, svg.dark(colour, 0.2), 0.8), None, layer)
    return top
