#!/usr/bin/env python3
"""Previews of the game's pictures, for the people who draw them (not shipped):

    preview.py SVGDIR OUTDIR

writes OUTDIR/contact.svg (every picture, labelled) and OUTDIR/scene_jungle.svg and
OUTDIR/scene_underwater.svg: a small level of each stage put together the way the game camera
sees it (ground, walls cut from the wall texture by their masks, floors, objects, the craft and
enemies), so sizes, colours and the light can be judged together. The SVGs refer to the pictures
in SVGDIR by relative paths, which rsvg-convert follows only downwards: SVGDIR must lie inside
OUTDIR."""

import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import artgen  # noqa: E402
import iso  # noqa: E402
import svg  # noqa: E402


def affine(src, dst):
    """The SVG matrix(a b c d e f) that maps three source points onto three screen points."""
    (x0, y0), (x1, y1), (x2, y2) = src
    det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)

    def solve(v0, v1, v2):
        p = ((v1 - v0) * (y2 - y0) - (v2 - v0) * (y1 - y0)) / det
        q = ((x1 - x0) * (v2 - v0) - (x2 - x0) * (v1 - v0)) / det
        return p, q, v0 - p * x0 - q * y0

    a, c, e = solve(dst[0][0], dst[1][0], dst[2][0])
    b, d, f = solve(dst[0][1], dst[1][1], dst[2][1])
    return "matrix(%s)" % " ".join(svg.fmt(round(v, 5)) if abs(v) > 1e-9 else "0" for v in (a, b, c, d, e, f))


class Mock:
    def __init__(self, svgdir, cells_x, cells_z, width=1024, height=620):
        self.dir = svgdir
        self.nx, self.nz = cells_x, cells_z
        self.w, self.h = width, height
        self.flat = []
        self.upright = []  # (depth, text)
        self.clips = []
        # Camera on the level's middle.
        self.cx, self.cy = width / 2.0, height / 2.0 + 20
        mid = (cells_x * 16.0, 0, cells_z * 16.0)
        p = iso.project(mid)
        self.ox, self.oy = self.cx - p[0], self.cy - p[1]

    def scr(self, x, y, z):
        p = iso.project((x, y, z))
        return (p[0] + self.ox, p[1] + self.oy)

    def href(self, name):
        return os.path.join(self.dir, name + ".svg")

    def clip(self, poly):
        ident = "c%d" % len(self.clips)
        self.clips.append('<clipPath id="%s">%s</clipPath>' % (ident, svg.polygon(poly)))
        return "url(#%s)" % ident

    def mapped(self, name, size, tex3, world3, poly_world, extra=""):
        """Part of a picture mapped onto a world polygon (an affine map given by three points)."""
        dst = [self.scr(*p) for p in world3]
        poly = [self.scr(*p) for p in poly_world]
        return '<g clip-path="%s"><image width="%d" height="%d" href="%s" transform="%s" %s/></g>' % (
            self.clip(poly), size[0], size[1], self.href(name), affine(tex3, dst), extra)

    def ground(self, names):
        """Ground textures: one texel a world unit, v growing towards -z, one texture a 16-cell
        chunk (the names in turn)."""
        level = [(0, 0, 0), (self.nx * 32, 0, 0), (self.nx * 32, 0, self.nz * 32), (0, 0, self.nz * 32)]
        for tx in range(0, self.nx * 32, 256):
            for tz in range(0, self.nz * 32, 256):
                name = names[((tx // 256) + (tz // 256)) % len(names)]
                world3 = [(tx, 0, tz + 256), (tx + 256, 0, tz + 256), (tx, 0, tz)]
                self.flat.append(self.mapped(name, (256, 256), [(0, 0), (256, 0), (0, 256)], world3, level,
                                             'opacity="1"'))
        # The terrain's flat-ground vertex colour darkens the ground a little.
        self.flat.append(svg.polygon([self.scr(*p) for p in level], "#000000", opacity=0.125))

    def plate(self, name, cx, cz, variant):
        """A boost or one-way plate: the picture's v runs along the direction it pushes."""
        X, Z = cx * 32 + 16, cz * 32 + 16
        d = [(0, 1), (1, 0), (0, -1), (-1, 0)][variant]  # +v in world x, z
        r = (d[1], -d[0])  # +u
        corner = (X - 16 * r[0] - 16 * d[0], 1, Z - 16 * r[1] - 16 * d[1])
        pu = (corner[0] + 32 * r[0], 1, corner[2] + 32 * r[1])
        pv = (corner[0] + 32 * d[0], 1, corner[2] + 32 * d[1])
        poly = [(X - 16, 1, Z - 16), (X + 16, 1, Z - 16), (X + 16, 1, Z + 16), (X - 16, 1, Z + 16)]
        self.flat.append(self.mapped(name, (64, 64), [(0, 0), (64, 0), (0, 64)], [corner, pu, pv], poly))

    def patch(self, name, cx, cz, tiles_x, tiles_z):
        """A ground-quad floor (ice, mud) over tiles_x x tiles_z cells from cell (cx, cz)."""
        hx, hz = tiles_x * 16, tiles_z * 16
        X, Z = cx * 32 + hx, cz * 32 + hz
        T = 64.0

        def tex(lx, lz):  # the quad's u, v (with its texture matrix) in texels of a 128 picture
            return ((0.866 * lx / T + 0.5) * 128, (-lz / T) * 128)

        src = [tex(-hx, -hz), tex(hx, -hz), tex(-hx, hz)]
        world3 = [(X - hx, 0, Z - hz), (X + hx, 0, Z - hz), (X - hx, 0, Z + hz)]
        poly = [(X - hx, 0, Z - hz), (X + hx, 0, Z - hz), (X + hx, 0, Z + hz), (X - hx, 0, Z + hz)]
        # The picture repeats: lay enough copies round the origin.
        parts = []
        for i in range(-3, 4):
            for j in range(-3, 4):
                parts.append('<image x="%d" y="%d" width="128" height="128" href="%s"/>' % (i * 128, j * 128,
                                                                                             self.href(name)))
        dst = [self.scr(*p) for p in world3]
        self.flat.append('<g clip-path="%s"><g transform="%s">%s</g></g>' % (
            self.clip([self.scr(*p) for p in poly]), affine(src, dst), "".join(parts)))

    def sprite(self, name, cx, cz, frame=0, fw=None, fh=None, centre=None, flat=False, size=None, dx=0.0, dz=0.0,
               extra_depth=0.0, scale_x=1.0):
        X, Z = cx * 32 + 16 + dx, cz * 32 + 16 + dz
        sw, sh = size
        fw = fw or sw
        fh = fh or sh
        cols = sw // fw
        fx, fy = (frame % cols) * fw, (frame // cols) * fh
        p = self.scr(X, 0, Z)
        x0, y0 = p[0] - centre[0] * scale_x, p[1] - centre[1]
        text = ('<svg x="%s" y="%s" width="%s" height="%d" viewBox="%d %d %d %d" preserveAspectRatio="none">'
                '<image width="%d" height="%d" href="%s"/></svg>' % (svg.fmt(x0), svg.fmt(y0), svg.fmt(fw * scale_x),
                                                                     fh, fx, fy, fw, fh, sw, sh, self.href(name)))
        if flat:
            self.flat.append(text)
        else:
            self.upright.append((iso.depth((X, 0, Z)) + extra_depth, text))

    def walls(self, name, cells):
        cells = set(cells)
        for (cx, cz) in cells:
            m = ((1 if (cx - 1, cz) in cells else 0) | (2 if (cx + 1, cz) in cells else 0)
                 | (4 if (cx, cz - 1) in cells else 0) | (8 if (cx, cz + 1) in cells else 0))
            X, Z = cx * 32 + 16, cz * 32 + 16
            parts = []
            if not m & 1:
                r0 = 0 if m & 8 else 64
                parts.append(self.mapped(name, (256, 256), [(0, r0), (32, r0), (0, r0 + 64)],
                                         [(X - 16, 64, Z + 16), (X - 16, 64, Z - 16), (X - 16, 0, Z + 16)],
                                         [(X - 16, 0, Z - 16), (X - 16, 0, Z + 16), (X - 16, 64, Z + 16),
                                          (X - 16, 64, Z - 16)]))
            if not m & 4:
                r0 = 0 if m & 2 else 64
                parts.append(self.mapped(name, (256, 256), [(128, r0), (160, r0), (128, r0 + 64)],
                                         [(X - 16, 64, Z - 16), (X + 16, 64, Z - 16), (X - 16, 0, Z - 16)],
                                         [(X - 16, 0, Z - 16), (X + 16, 0, Z - 16), (X + 16, 64, Z - 16),
                                          (X - 16, 64, Z - 16)]))
            c0, rr = (m % 8) * 32, 128 + (m // 8) * 32
            parts.append(self.mapped(name, (256, 256), [(c0, rr), (c0 + 32, rr), (c0, rr + 32)],
                                     [(X - 16, 64, Z + 16), (X + 16, 64, Z + 16), (X - 16, 64, Z - 16)],
                                     [(X - 16, 64, Z - 16), (X + 16, 64, Z - 16), (X + 16, 64, Z + 16),
                                      (X - 16, 64, Z + 16)]))
            self.upright.append((iso.depth((X, 0, Z)) + 8, "".join(parts)))

    def line(self, a, b, colour, width):
        self.upright.append((iso.depth(((a[0] + b[0]) / 2, 0, (a[2] + b[2]) / 2)), svg.line(
            *self.scr(*a), *self.scr(*b), colour, width)))

    def text(self, backdrop, title):
        body = ['<image width="%d" height="%d" preserveAspectRatio="none" href="%s"/>' % (self.w, self.h,
                                                                                         self.href(backdrop))]
        body.extend(self.flat)
        body.extend(t for _, t in sorted(self.upright, key=lambda u: -u[0]))
        body.append('<text x="12" y="24" font-family="Liberation Sans, sans-serif" font-size="16" fill="#ffffff">'
                    '%s</text>' % title)
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d"><defs>%s</defs>%s</svg>\n'
                % (self.w, self.h, "".join(self.clips), "\n".join(body)))


def scene(svgdir, stage):
    jungle = stage == "jungle"
    m = Mock(svgdir, 14, 12)
    m.ground(["ground_jungle1", "ground_jungle2"] if jungle else ["ground_sand", "ground_reef"])
    m.patch("floor_ice", 8, 1, 2, 2)
    m.patch("floor_mud", 10, 6, 2, 2)
    for i, v in enumerate((0, 0, 1, 2, 3)):
        m.plate("floor_boost", 2 + i, 2, v)
    m.plate("floor_oneway", 2, 4, 1)
    m.plate("floor_oneway", 3, 4, 1)
    m.sprite("floor_stopper", 4, 4, size=(64, 32), centre=(32, 16), flat=True)
    m.sprite("crate_goal", 9, 9, size=(64, 32), centre=(32, 16), flat=True)
    m.sprite("crate_goal_done", 10, 9, size=(64, 32), centre=(32, 16), flat=True)
    m.sprite("teleporter_target", 12, 1, size=(1024, 32), fw=64, centre=(32, 16), flat=True)
    m.sprite("flower" if jungle else "anemone", 1, 1, size=(32, 32), centre=(16, 16), flat=True)
    m.sprite("flower" if jungle else "anemone", 6, 10, size=(32, 32), centre=(16, 16), flat=True)
    back = [(x, 11) for x in range(14)] + [(13, z) for z in range(11)]
    inner = [(6, 6), (7, 6), (7, 7), (11, 4)]
    m.walls("wall_jungle" if jungle else "wall_reef", back + inner)
    for x in (2, 3, 4):
        m.sprite("coin", x, 6, frame=x * 3, fw=32, size=(512, 32), centre=(16, 24))
    m.sprite("extralife", 5, 4, fw=32, size=(512, 32), centre=(16, 24))
    m.sprite("health", 6, 4, fw=32, size=(512, 32), centre=(16, 24), frame=2)
    m.sprite("special_tim" if jungle else "special_pat", 7, 4, fw=32, size=(512, 32), centre=(16, 24))
    tree = "tree" if jungle else "coral"
    for x, z in ((0, 9), (2, 10), (12, 9)):
        if jungle:
            m.sprite("shadow_round", x, z, size=(64, 32), centre=(32, 16), flat=True, scale_x=1.5)
        m.sprite(tree, x, z, size=(64, 128), centre=(32, 118))
    m.sprite("hedge" if jungle else "reef_rock", 4, 9, size=(64, 64), centre=(32, 40))
    m.sprite("shadow_square", 9, 8, size=(64, 32), centre=(32, 16), flat=True)
    m.sprite("crate", 9, 8, size=(64, 64), centre=(32, 44))
    m.sprite("crate_done", 10, 9, size=(64, 64), centre=(32, 44))
    m.sprite("breakable", 4, 7, size=(64, 64), centre=(32, 44))
    m.sprite("switch", 11, 3, size=(64, 64), centre=(32, 40))
    # The barrier the switch turns off: two jittering lines in the switch's colour.
    for y, amp in ((8, 4), (20, 3)):
        pts = []
        for k in range(9):
            t = k / 8.0
            pts.append(m.scr(11 * 32 + 16 + (0 if k in (0, 8) else 0), y + (amp * math.sin(k * 2.3) if 0 < k < 8 else 0),
                             5 * 32 + 32 * t))
        m.upright.append((iso.depth((11 * 32 + 16, 0, 5 * 32 + 16)), svg.polyline(pts, "#20d6c8", 6, opacity=0.4)
                          + svg.polyline(pts, "#c8fff8", 2)))
    m.sprite("teleporter", 2, 8, fw=64, size=(1024, 64), centre=(32, 40))
    m.sprite("teleporter_active", 12, 1, fw=64, size=(1024, 64), centre=(32, 40), frame=5)
    m.sprite("memory_stone", 8, 4, size=(64, 64), centre=(32, 44))
    m.sprite("memory_symbol2", 8, 4, size=(32, 32), centre=(16, 29), extra_depth=-0.5)
    m.sprite("memory_stone_done", 9, 4, size=(64, 64), centre=(32, 44))
    m.sprite("bumper", 6, 8, fw=64, size=(512, 64), centre=(32, 40), frame=1)
    m.sprite("goal", 12, 7, fw=64, size=(1024, 64), centre=(32, 48), frame=3)
    m.sprite("sentry", 1, 6, fw=64, size=(1024, 64), centre=(32, 40), frame=4)
    m.sprite("shadow_round", 9, 2, size=(64, 32), centre=(32, 16), flat=True, scale_x=1.4)
    m.sprite("enemy", 9, 2, fw=64, size=(1024, 64), centre=(32, 40), frame=2)
    m.sprite("enemy_dead", 10, 3, fw=64, size=(1024, 64), centre=(32, 40), frame=5)
    fig = "tim" if jungle else "tak"
    m.sprite("shadow_round", 6, 2, size=(64, 32), centre=(32, 16), flat=True, scale_x=1.2, dz=8)
    m.sprite("craft_" + fig, 6, 2, fw=64, size=(1024, 64), centre=(32, 40), frame=10, dz=8)
    m.sprite("shot", 7, 3, fw=16, size=(64, 16), centre=(8, 8 + 12), dx=-6, dz=-4)
    for i, f in enumerate(("tim", "tak", "spo", "pat", "elt", "dan")):
        m.sprite("shadow_round", 1 + i, 0, size=(64, 32), centre=(32, 16), flat=True, scale_x=1.2, dx=8)
        m.sprite("craft_" + f, 1 + i, 0, fw=64, size=(1024, 64), centre=(32, 40), frame=(2 * i + 4) % 16, dx=8)
    return m.text("bg_" + stage, "stage %s, as the game camera sees it" % stage)


def contact(svgdir):
    """Every picture on one page, labelled with its entry name; wide sheets get a row each."""
    pics = artgen.pictures()
    x, y, rowh = 10, 10, 0
    maxw = 1100
    body = []
    for pic in pics:
        w, h = pic.width, pic.height
        if w > 700:
            scale = min(1.0, 1024.0 / w)
        else:
            scale = 1.0 if max(w, h) > 60 else 2.0
        dw, dh = w * scale, h * scale
        if pic.view and pic.view != (w, h):
            dw, dh = 320, 240
        elif w >= 1024 and h >= 512:
            dw, dh = 320, 320 * h / w
        if x + dw > maxw:
            x, y, rowh = 10, y + rowh + 22, 0
        body.append('<rect x="%s" y="%s" width="%s" height="%s" fill="#7f9070"/>' % (svg.fmt(x), svg.fmt(y),
                                                                                     svg.fmt(dw), svg.fmt(dh)))
        body.append('<image x="%s" y="%s" width="%s" height="%s" preserveAspectRatio="none" href="%s"/>' % (
            svg.fmt(x), svg.fmt(y), svg.fmt(dw), svg.fmt(dh), os.path.join(svgdir, pic.file)))
        body.append('<text x="%s" y="%s" font-family="Liberation Sans, sans-serif" font-size="11" fill="#e8e8e8">'
                    '%s</text>' % (svg.fmt(x), svg.fmt(y + dh + 13), pic.name))
        x += dw + 14
        rowh = max(rowh, dh)
    height = y + rowh + 30
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d"><rect width="100%%" height="100%%" '
            'fill="#2a2a33"/>%s</svg>\n' % (maxw + 10, height, "\n".join(body)))


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    outdir = argv[2]
    os.makedirs(outdir, exist_ok=True)
    svgdir = os.path.relpath(argv[1], outdir)
    for name, text in (("contact.svg", contact(svgdir)), ("scene_jungle.svg", scene(svgdir, "jungle")),
                       ("scene_underwater.svg", scene(svgdir, "underwater"))):
        with open(os.path.join(outdir, name), "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
