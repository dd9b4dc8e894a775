"""A small SVG writer for the game's pictures: colours, shared gradients and the drawing
conventions of the content (flat colours, soft shading from the top left, a dark outline).

Everything here is plain text building; rsvg-convert renders the result at build time."""

import math

# The outline colour of every object picture: a warm, very dark violet-grey.
INK = "#1c1826"
# The outline width at the rendered size, in pixels.
OUTLINE = 2.0


def _clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def rgb(hexcolour):
    h = hexcolour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def hexc(r, g, b):
    return "#%02x%02x%02x" % tuple(int(round(_clamp(c, 0, 255))) for c in (r, g, b))


def mix(a, b, t):
    """Colour a blended towards b by t (0..1)."""
    ra, rb = rgb(a), rgb(b)
    return hexc(*[x + (y - x) * t for x, y in zip(ra, rb)])


# Highlights lean warm, shadows lean cool: the light is a sunny top-left light.
_LIGHT = "#fffbe8"
_SHADE = "#1a1640"


def light(c, t=0.35):
    return mix(c, _LIGHT, t)


def dark(c, t=0.35):
    return mix(c, _SHADE, t)


def lambert(c, n_dot_l, ambient=0.45):
    """A flat face's colour from the cosine between its normal and the light."""
    v = ambient + (1.0 - ambient) * _clamp(n_dot_l, 0.0, 1.0)
    # v 0.45 (unlit) .. 1.0 (facing the light): dark .. base .. light.
    if v < 0.8:
        return dark(c, (0.8 - v) / 0.35 * 0.45)
    return light(c, (v - 0.8) / 0.2 * 0.3)


def fmt(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in points)


class Doc:
    """One SVG picture of width x height pixels with shared gradient definitions."""

    def __init__(self, width, height, comment="", view=None):
        self.width = width
        self.height = height
        # A design size other than the pixel size stretches the drawing to fit (backdrops).
        self.view = view or (width, height)
        self.comment = comment
        self.defs = []
        self.body = []
        self._ids = {}

    # -- definitions -------------------------------------------------------------------------
    def _def(self, key, make):
        if key not in self._ids:
            ident = "g%d" % len(self._ids)
            self._ids[key] = ident
            self.defs.append(make(ident))
        return "url(#%s)" % self._ids[key]

    def linear(self, stops, x1=0.15, y1=0.1, x2=0.85, y2=0.9, user=False):
        """A linear gradient; stops are (offset, colour[, opacity]). Default direction: top-left
        to bottom-right of the shape's box, the way the light falls."""
        key = ("lin", tuple(stops), x1, y1, x2, y2, user)

        def make(ident):
            units = ' gradientUnits="userSpaceOnUse"' if user else ""
            s = "".join(_stop(st) for st in stops)
            return '<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s"%s>%s</linearGradient>' % (
                ident, fmt(x1), fmt(y1), fmt(x2), fmt(y2), units, s)

        return self._def(key, make)

    def radial(self, stops, cx=0.35, cy=0.3, r=0.75, fx=None, fy=None, user=False):
        key = ("rad", tuple(stops), cx, cy, r, fx, fy, user)

        def make(ident):
            units = ' gradientUnits="userSpaceOnUse"' if user else ""
            focus = ""
            if fx is not None:
                focus = ' fx="%s" fy="%s"' % (fmt(fx), fmt(fy))
            s = "".join(_stop(st) for st in stops)
            return '<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s%s>%s</radialGradient>' % (
                ident, fmt(cx), fmt(cy), fmt(r), focus, units, s)

        return self._def(key, make)

    def lit(self, c, strength=1.0):
        """The soft shading of a lit surface of colour c: light at the top left, shade at the
        bottom right."""
        return self.linear([(0.0, light(c, 0.38 * strength)), (0.45, c), (1.0, dark(c, 0.3 * strength))])

    def ball(self, c, strength=1.0):
        """Round shading for domes and spheres, the highlight up and to the left."""
        return self.radial([(0.0, light(c, 0.6 * strength)), (0.35, light(c, 0.15 * strength)),
                            (0.75, c), (1.0, dark(c, 0.35 * strength))], cx=0.38, cy=0.32, r=0.75)

    def blur(self, std):
        key = ("blur", std)
        return self._def(key, lambda ident: '<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
                         '<feGaussianBlur stdDeviation="%s"/></filter>' % (ident, fmt(std)))

    def outline_filter(self, rim, fill, fill_opacity):
        """Turns what it is applied to into its silhouette: a 2 px rim of colour `rim` inside a
        1 px ink ring, round a fill of colour `fill` at `fill_opacity`."""
        key = ("outline", rim, fill, fill_opacity)

        def make(ident):
            return ('<filter id="%s" x="-10%%" y="-10%%" width="120%%" height="120%%" '
                    'color-interpolation-filters="sRGB">'
                    '<feComponentTransfer in="SourceAlpha" result="solid">'
                    '<feFuncA type="linear" slope="4"/></feComponentTransfer>'
                    '<feMorphology in="solid" operator="erode" radius="1" result="inner"/>'
                    '<feMorphology in="inner" operator="erode" radius="2" result="core"/>'
                    '<feFlood flood-color="%s"/><feComposite in2="solid" operator="in" result="ring"/>'
                    '<feFlood flood-color="%s"/><feComposite in2="inner" operator="in" result="band"/>'
                    '<feFlood flood-color="%s" flood-opacity="%s"/>'
                    '<feComposite in2="core" operator="in" result="body"/>'
                    '<feComposite in="band" in2="core" operator="out" result="rim"/>'
                    '<feComposite in="ring" in2="inner" operator="out" result="edge"/>'
                    '<feMerge><feMergeNode in="body"/><feMergeNode in="rim"/><feMergeNode in="edge"/></feMerge>'
                    '</filter>' % (ident, INK, rim, fill, fmt(fill_opacity)))

        return self._def(key, make)

    def clip_rect(self, x, y, w, h):
        key = ("clip", x, y, w, h)
        return self._def(key, lambda ident: '<clipPath id="%s"><rect x="%s" y="%s" width="%s" height="%s"/>'
                         '</clipPath>' % (ident, fmt(x), fmt(y), fmt(w), fmt(h)))

    # -- body --------------------------------------------------------------------------------
    def add(self, text):
        self.body.append(text)

    def open(self, attrs=""):
        self.body.append("<g%s>" % ((" " + attrs) if attrs else ""))

    def close(self):
        self.body.append("</g>")

    def frame(self, index, columns, fw, fh):
        """Opens the group of sheet cell `index`: translated to its cell and clipped to it."""
        x = (index % columns) * fw
        y = (index // columns) * fh
        clip = self.clip_rect(x, y, fw, fh)
        self.open('clip-path="%s"' % clip)
        self.open('transform="translate(%s,%s)"' % (fmt(x), fmt(y)))

    def end_frame(self):
        self.close()
        self.close()

    def text(self):
        head = '<?xml version="1.0" encoding="UTF-8"?>\n'
        if self.comment:
            head += "<!-- %s -->\n" % self.comment.replace("--", "-")
        stretch = ' preserveAspectRatio="none"' if self.view != (self.width, self.height) else ""
        head += ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d"%s>\n'
                 % (self.width, self.height, self.view[0], self.view[1], stretch))
        defs = "<defs>\n" + "\n".join(self.defs) + "\n</defs>\n" if self.defs else ""
        return head + defs + "\n".join(self.body) + "\n</svg>\n"


def _stop(st):
    off, col = st[0], st[1]
    op = st[2] if len(st) > 2 else 1.0
    extra = "" if op >= 1.0 else ' stop-opacity="%s"' % fmt(op)
    return '<stop offset="%s" stop-color="%s"%s/>' % (fmt(off), col, extra)


# -- element text ----------------------------------------------------------------------------
def _style(fill=None, stroke=None, width=None, opacity=None, extra=""):
    s = ' fill="%s"' % (fill if fill else "none")
    if stroke:
        s += ' stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (
            stroke, fmt(width if width is not None else OUTLINE))
    if opacity is not None and opacity < 1.0:
        s += ' opacity="%s"' % fmt(opacity)
    if extra:
        s += " " + extra
    return s


def polygon(points, fill=None, stroke=None, width=None, opacity=None, extra=""):
    return "<polygon points=\"%s\"%s/>" % (pts(points), _style(fill, stroke, width, opacity, extra))


def polyline(points, stroke, width=1.0, opacity=None, extra=""):
    return "<polyline points=\"%s\"%s/>" % (pts(points), _style(None, stroke, width, opacity, extra))


def path(d, fill=None, stroke=None, width=None, opacity=None, extra=""):
    return '<path d="%s"%s/>' % (d, _style(fill, stroke, width, opacity, extra))


def ellipse(cx, cy, rx, ry, fill=None, stroke=None, width=None, opacity=None, extra=""):
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s"%s/>' % (fmt(cx), fmt(cy), fmt(abs(rx)), fmt(abs(ry)),
                                                              _style(fill, stroke, width, opacity, extra))


def circle(cx, cy, r, fill=None, stroke=None, width=None, opacity=None, extra=""):
    return ellipse(cx, cy, r, r, fill, stroke, width, opacity, extra)


def rect(x, y, w, h, fill=None, stroke=None, width=None, opacity=None, rx=0, extra=""):
    r = ' rx="%s"' % fmt(rx) if rx else ""
    return '<rect x="%s" y="%s" width="%s" height="%s"%s%s/>' % (fmt(x), fmt(y), fmt(w), fmt(h), r,
                                                                   _style(fill, stroke, width, opacity, extra))


def line(x1, y1, x2, y2, stroke, width=1.0, opacity=None):
    return '<line x1="%s" y1="%s" x2="%s" y2="%s"%s/>' % (fmt(x1), fmt(y1), fmt(x2), fmt(y2),
                                                         _style(None, stroke, width, opacity))


def smooth_path(points, closed=True):
    """A smooth closed (or open) curve through the points (Catmull-Rom turned into cubic Béziers)."""
    n = len(points)
    if n < 3:
        return "M " + " L ".join("%s %s" % (fmt(x), fmt(y)) for x, y in points)
    d = "M %s %s" % (fmt(points[0][0]), fmt(points[0][1]))
    count = n if closed else n - 1
    for i in range(count):
        p0 = points[(i - 1) % n] if (closed or i > 0) else points[0]
        p1 = points[i % n]
        p2 = points[(i + 1) % n]
        p3 = points[(i + 2) % n] if (closed or i + 2 < n) else points[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6.0, p1[1] + (p2[1] - p0[1]) / 6.0)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6.0, p2[1] - (p3[1] - p1[1]) / 6.0)
        d += " C %s %s %s %s %s %s" % (fmt(c1[0]), fmt(c1[1]), fmt(c2[0]), fmt(c2[1]), fmt(p2[0]), fmt(p2[1]))
    if closed:
        d += " Z"
    return d


def blob(cx, cy, r, rng, lumps=7, wobble=0.25, squash=1.0, phase=None):
    """Points of an irregular round shape (leaves, stones, clouds)."""
    ph = rng.uniform(0, math.tau) if phase is None else phase
    out = []
    for i in range(lumps):
        a = ph + i * math.tau / lumps
        rr = r * (1.0 + rng.uniform(-wobble, wobble))
        out.append((cx + math.cos(a) * rr, cy + math.sin(a) * rr * squash))
    return out


def convex_hull(points):
    p = sorted(set((round(x, 3), round(y, 3)) for x, y in points))
    if len(p) <= 2:
        return p

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for q in p:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], q) <= 0:
            lower.pop()
        lower.append(q)
    for q in reversed(p):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], q) <= 0:
            upper.pop()
        upper.append(q)
    return lower[:-1] + upper[:-1]
