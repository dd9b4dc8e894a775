#!/usr/bin/env python3
"""Writes the SVG sources of the game's pictures: the craft, enemies, objects, floors, terrain,
walls, backgrounds and the level-menu stage pictures.

    artgen.py --list          one line a picture: entry name|svg file|width|height|texconv format|frames
    artgen.py OUTDIR          writes every SVG into OUTDIR (files that did not change are kept)
    artgen.py OUTDIR NAME...  only the named pictures (by file name without .svg)

The pictures share one palette and one light (from the top left, see iso.py); sprite sheets lay
their frames left to right in cells of equal size, as objects.xml's renderer records cut them."""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import craft  # noqa: E402
import creatures  # noqa: E402
import floors  # noqa: E402
import pickups  # noqa: E402
import props  # noqa: E402
import scenes  # noqa: E402
import sparks  # noqa: E402
import svg  # noqa: E402
import terrain  # noqa: E402


class Picture:
    def __init__(self, name, width, height, draw, comment, fmt="argb", view=None, frames=1):
        self.view = view
        self.frames = frames  # sheet cells, laid left to right
        self.name = name  # archive entry name
        self.width = width
        self.height = height
        self.draw = draw  # draw(doc)
        self.comment = comment
        self.format = fmt

    @property
    def file(self):
        base = self.name.rstrip("#")
        base = base.split("/")[-1]
        return base.replace(".", "_") + ".svg"


def pictures():
    out = []

    def add(name, w, h, draw, comment, fmt="argb", view=None, frames=1):
        out.append(Picture(name, w, h, draw, comment, fmt, view, frames))

    # The craft: 16 facings of 64 x 64, ground point (32, 40).
    for fig in craft.FIGURES:
        for variant, suffix in (("move", ""), ("hit", "_hit"), ("fire", "_fire")):
            add("tex/craft_%s%s#" % (fig, suffix), 1024, 64,
                lambda d, f=fig, v=variant: craft.sheet(d, f, v),
                "Craft %s, %s: 16 facings, frame k heads 236.25 - 22.5 k degrees" % (fig, variant), frames=16)
        add("tex/craft_%s_outline#" % fig, 1024, 64, lambda d, f=fig: craft.outline_sheet(d, f),
            "Craft %s seen through what stands in front of it: 16 facings as the drive sheet" % fig, frames=16)
        add("tex/hud_%s#" % fig, 64, 64, lambda d, f=fig: craft.hud_badge(d, f),
            "Heads-up badge of figure %s" % fig)
        add("tex/special_%s#" % fig, 512, 32, lambda d, f=fig: pickups.special(d, f),
            "Special of figure %s: a gem turning, 16 frames of 32 x 32" % fig, frames=16)
    add("tex/craft_dead#", 1024, 64, craft.dead_sheet, "The wrecked craft, turning and burning: 16 frames", frames=16)
    # Enemies.
    add("tex/enemy#", 1024, 64, creatures.enemy_sheet,
        "Enemy beetle: 16 facings of 64 x 64, frame k heads 225 - 22.5 k degrees", frames=16)
    add("tex/enemy_dead#", 1024, 64, creatures.enemy_dead_sheet, "Enemy beetle, beaten: 16 frames", frames=16)
    add("tex/sentry#", 1024, 64, creatures.sentry_sheet, "Sentry crystal: 16 frames turning", frames=16)
    add("tex/shot#", 64, 16, pickups.shot, "Craft shot: 4 frames of 16 x 16", frames=4)
    add("tex/shadow_round#", 64, 32, props.shadow_round, "Round ground shadow, centre (32, 16)")
    add("tex/shadow_square#", 64, 32, props.shadow_square, "Square ground shadow, centre (32, 16)")
    # Pick-ups: 16 frames of 32 x 32, ground point (16, 24).
    add("tex/coin#", 512, 32, pickups.coin, "Coin turning: 16 frames", frames=16)
    add("tex/extralife#", 512, 32, pickups.extralife, "Extra life orb: 16 frames", frames=16)
    add("tex/health#", 512, 32, pickups.health, "Health capsule: 16 frames", frames=16)
    # Props.
    add("tex/tree#", 64, 128, props.tree, "Jungle tree, ground point (32, 118)")
    add("tex/coral#", 64, 128, props.coral, "Coral tree, ground point (32, 118)")
    add("tex/flower#", 32, 32, props.flower, "Flowers lying on the ground, centre (16, 16)")
    add("tex/anemone#", 32, 32, props.anemone, "Sea anemones on the ground, centre (16, 16)")
    add("tex/hedge#", 64, 64, props.hedge, "Low hedge, 32 x 16 units, ground point (32, 40)")
    add("tex/reef_rock#", 64, 64, props.reef_rock, "Low reef rock, 32 x 16 units, ground point (32, 40)")
    add("tex/crate#", 64, 64, props.crate, "Crate, ground point (32, 44)")
    add("tex/crate_done#", 64, 64, props.crate_done, "Crate on its goal, ground point (32, 44)")
    add("tex/crate_goal#", 64, 32, props.crate_goal, "Crate goal on the floor, centre (32, 16)")
    add("tex/crate_goal_done#", 64, 32, props.crate_goal_done, "Crate goal filled, centre (32, 16)")
    add("tex/breakable#", 64, 64, props.breakable, "Cracked block, ground point (32, 44)")
    add("tex/switch#", 64, 64, props.switch_off, "Switch, ground point (32, 40)")
    add("tex/switch_on#", 64, 64, props.switch_on, "Switch thrown, ground point (32, 40)")
    add("tex/memory_stone#", 64, 64, props.memory_stone, "Memory stone, ground point (32, 44)")
    add("tex/memory_stone_done#", 64, 64, props.memory_stone_done, "Memory stone completed")
    for i in range(4):
        add("tex/memory_symbol%d#" % i, 32, 32, lambda d, k=i: props.memory_symbol(d, k),
            "Memory symbol %d, centre (16, 29)" % i)
    add("tex/bumper#", 512, 64, props.bumper, "Bumper post: 8 frames of 64 x 64, ground point (32, 40)", frames=8)
    add("tex/teleporter#", 1024, 64, props.teleporter, "Teleporter pad: 16 frames, ground point (32, 40)", frames=16)
    add("tex/teleporter_active#", 1024, 64, props.teleporter_active, "Teleporter sending: 16 frames", frames=16)
    add("tex/teleporter_target#", 1024, 32, props.teleporter_target,
        "Teleporter target: 16 frames of 64 x 32, centre (32, 16)", frames=16)
    add("tex/goal#", 1024, 64, props.goal, "Level end beacon: 16 frames, ground point (32, 48)", frames=16)
    # Floors.
    add("tex/floor_ice#", 128, 128, floors.ice, "Slippery floor, tiles seamlessly")
    add("tex/floor_mud#", 128, 128, floors.mud, "Sticky floor, tiles seamlessly")
    add("tex/floor_boost#", 64, 64, floors.boost, "Boost floor: arrows towards +v, repeat along v")
    add("tex/floor_oneway#", 64, 64, floors.oneway, "One-way floor: chevrons towards +v, repeat along v")
    add("tex/floor_stopper#", 64, 32, floors.stopper, "Stopper square on the floor, centre (32, 16)")
    # Particle pictures: white, tinted by the effects (tools/partc/examples).
    add("fx/spark#", 32, 32, sparks.spark, "Particle: soft round spark")
    add("fx/puff#", 32, 32, sparks.puff, "Particle: soft puff of smoke")
    add("fx/star#", 32, 32, sparks.star, "Particle: four-pointed glint")
    # Terrain and walls.
    add("tex/ground_jungle1#", 256, 256, lambda d: terrain.ground(d, "jungle", 1), "Jungle ground, seamless")
    add("tex/ground_jungle2#", 256, 256, lambda d: terrain.ground(d, "jungle", 2), "Jungle ground with earth")
    add("tex/ground_sand#", 256, 256, lambda d: terrain.ground(d, "underwater", 1), "Sea floor sand, seamless")
    add("tex/ground_reef#", 256, 256, lambda d: terrain.ground(d, "underwater", 2), "Sea floor with reef")
    add("tex/wall_jungle#", 256, 256, lambda d: terrain.wall(d, "jungle"), "Jungle wall faces and tops")
    add("tex/wall_reef#", 256, 256, lambda d: terrain.wall(d, "underwater"), "Reef wall faces and tops")
    # Backdrops: drawn over the whole screen, so a 1024 x 768 design squeezed into 1024 x 512.
    add("tex/bg_jungle#", 1024, 512, lambda d: scenes.backdrop(d, "jungle"), "Jungle backdrop", "xrgb",
        (1024, 768))
    add("tex/bg_underwater#", 1024, 512, lambda d: scenes.backdrop(d, "underwater"),
        "Deep water backdrop", "xrgb", (1024, 768))
    # The level selection's picture of each stage. menu.xml gives the page the first stage's picture;
    # from the second stage on the game swaps in the entry it looks up by "levelmenu_bg02_jungle.tga",
    # and from a third stage on "levelmenu_bg03_underwater.tga" (the names are the game's). The demo
    # has two stages, jungle and then the sea, so both looked-up entries show the sea.
    add("menu/level_bg#", 1024, 768, lambda d: scenes.levelmenu(d, "jungle"),
        "Level selection, first stage: the jungle", "xrgb")
    add("levelmenu_bg02_jungle.tga#", 1024, 768, lambda d: scenes.levelmenu(d, "underwater"),
        "Level selection, second stage: the sea", "xrgb")
    add("levelmenu_bg03_underwater.tga#", 1024, 768, lambda d: scenes.levelmenu(d, "underwater"),
        "Level selection, any later stage: the sea", "xrgb")
    return out


def write(outdir, only=None):
    os.makedirs(outdir, exist_ok=True)
    for pic in pictures():
        if only and pic.file[:-4] not in only:
            continue
        doc = svg.Doc(pic.width, pic.height, pic.comment, pic.view)
        pic.draw(doc)
        text = doc.text()
        target = os.path.join(outdir, pic.file)
        old = None
        if os.path.exists(target):
            with open(target, encoding="utf-8") as f:
                old = f.read()
        if old != text:
            with open(target, "w", encoding="utf-8") as f:
                f.write(text)


def main(argv):
    if len(argv) == 2 and argv[1] == "--list":
        for pic in pictures():
            print("%s|%s|%d|%d|%s|%d" % (pic.name, pic.file, pic.width, pic.height, pic.format, pic.frames))
        return 0
    if len(argv) >= 2:
        write(argv[1], set(argv[2:]))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
