#!/usr/bin/env python3
"""The demo played end to end through the real game, as a newcomer would play it.

Starts the built `kestrabol` on a private Xvfb screen of 1024 x 768 (the game runs full screen on
it) in a folder of its own, and drives it with real X input (xdotool): the intro is cut short with
Esc, a profile is made by typing a name into the profiles page, the level selection starts the
finale, and the craft is pushed along the current to its gate. The game puts the pointer back in
the middle of the screen every frame and takes each move of the mouse as a push in that direction,
after which the craft glides on; the test moves the pointer to the same point beside the middle
again and again, and each move the game sees pushes the craft along the channel (the level is a
straight channel, so the ride does not depend on how many pushes the game sees). The end tally
shows the winner's banner alone (the extra life taken just before the gate does not stay over it),
the highscore page follows, and the game is quit from the main menu. A second start must find the
profile (the main menu comes up, not the profiles page) and the highscore; after the won game the
level selection offers the first level and Start enters it; the level is quit from its pause page
(Esc) and the level selection left to the main menu. The game's sound goes to OpenAL Soft's wave
writer and must not be silent; both runs must exit with status 0 and print nothing on standard
error (a sanitizer build must report nothing).

The profile is named "k82opn", the name that lets a profile choose every level of the list, so the
finale can be chosen at once. Controls are clicked at the middle of their rectangles in menu.xml.
Every step's screen is saved as EndToEnd_NN_step.png in the frames folder.

    play_demo.py --bin build/rel/bin --menu content/menus/menu.xml --frames build/rel/tests/frames
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zlib

WIDTH, HEIGHT = 1024, 768
NAME = "k82opn"
FINALE_BUTTON = "id_start9"
# Where the pointer is moved for each push: right of and above the middle by the same fraction
# of the width and the height, which the game turns by 45 degrees into the level's +x, along the
# finale's channel.
STEER = (32, -24)
# Text colours of menu.xml: the banners' and headings' pale gold, the "Extra life!" sign's green.
GOLD = (255, 214, 102)
EXTRA_LIFE_GREEN = (170, 255, 150)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def differing(self, other, step=2, slack=24, rect=None):
        """The fraction of sampled pixels (of the whole screen, or of rect: x, y, width, height) that
        differ by more than `slack` in some channel."""
        if other is None or (self.width, self.height) != (other.width, other.height):
            return 1.0
        a, b = self.rgb, other.rgb
        x0, y0, w, h = rect or (0, 0, self.width, self.height)
        count = total = 0
        for y in range(y0, y0 + h, step):
            row = y * self.width * 3
            for x in range(x0, x0 + w, step):
                i = row + x * 3
                total += 1
                if abs(a[i] - b[i]) > slack or abs(a[i + 1] - b[i + 1]) > slack or abs(a[i + 2] - b[i + 2]) > slack:
                    count += 1
        return count / total

    def brightness(self):
        return sum(self.rgb[::97]) / max(1, len(self.rgb[::97]))

    def light_pixels(self, rect):
        """Pixels of light text (white or pale yellow) in rect: x, y, width, height."""
        x0, y0, w, h = rect
        n = 0
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                r, g, b = self.pixel(x, y)
                if r > 170 and g > 170 and r + g + b > 450:
                    n += 1
        return n

    def text_pixels(self, rect, colour):
        """Pixels of text drawn in `colour` (r, g, b) in rect: x, y, width, height."""
        x0, y0, w, h = rect
        n = 0
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                r, g, b = self.pixel(x, y)
                if abs(r - colour[0]) < 16 and abs(g - colour[1]) < 12 and abs(b - colour[2]) < 16:
                    n += 1
        return n

    def banner_text(self, rect):
        """Pixels of the pale gold of the banners' and headings' text in rect."""
        return self.text_pixels(rect, GOLD)

    def front_end_banner(self):
        """Pixels of the golden title banner that the front-end pages share at their top."""
        n = 0
        for y in range(60, 160, 2):
            for x in range(140, 890, 2):
                r, g, b = self.pixel(x, y)
                if r > 200 and 120 < g < 225 and b < 90:
                    n += 1
        return n

    def save_png(self, path):
        rows = b"".join(b"\0" + self.rgb[y * self.width * 3:(y + 1) * self.width * 3] for y in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(rows, 6)))
            out.write(chunk(b"IEND", b""))


class Display:
    """A private Xvfb screen on a display number the server picks itself, so that runs side by side
    never share one."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT), "+bs", "-nolisten",
             "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write,))
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                byte = pipe.read(1)
                if not byte:
                    raise Failure("Xvfb did not start")
                number += byte
        self.name = ":%d" % int(number)
        self.env = dict(os.environ, DISPLAY=self.name)
        for _ in range(100):
            if subprocess.run(["xdpyinfo"], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.1)
        raise Failure("Xvfb did not start on " + self.name)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def grab(self):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env, check=True,
                              capture_output=True).stdout
        # P6 header: magic, width height, maxval, then the pixels.
        fields = []
        i = 0
        while len(fields) < 4:
            while data[i:i + 1].isspace():
                i += 1
            start = i
            while not data[i:i + 1].isspace():
                i += 1
            fields.append(data[start:i])
        width, height = int(fields[1]), int(fields[2])
        return Image(width, height, data[i + 1:i + 1 + width * height * 3])


class Menus:
    """Control rectangles of menu.xml, by page and control name."""

    def __init__(self, path):
        self.root = ET.parse(path).getroot()

    def rect(self, page, control):
        """x, y, width and height of a control."""
        for menu in self.root.iter("Menu"):
            if menu.get("name") != page:
                continue
            for element in menu.iter():
                if element.get("name") == control and element.get("pos_x") is not None:
                    return tuple(int(element.get(k)) for k in ("pos_x", "pos_y", "size_x", "size_y"))
        raise Failure("menu.xml has no control %s on page %s" % (control, page))

    def centre(self, page, control):
        x, y, w, h = self.rect(page, control)
        return x + w // 2, y + h // 2


class Run:
    """One start of the game."""

    def __init__(self, test, label):
        self.test = test
        self.display = test.display
        self.wav = os.path.join(test.folder, "sound_%s.wav" % label)
        conf = os.path.join(test.folder, "alsoft_%s.conf" % label)
        with open(conf, "w") as out:
            out.write("[general]\ndrivers = wave\n[wave]\nfile = %s\n" % self.wav)
        env = dict(self.display.env, ALSOFT_CONF=conf, ALSOFT_DRIVERS="wave")
        self.stderr_path = os.path.join(test.folder, "stderr_%s.txt" % label)
        self.stderr = open(self.stderr_path, "w")
        self.process = subprocess.Popen(["./kestrabol"], cwd=test.game, env=env, stdout=subprocess.DEVNULL,
                                        stderr=self.stderr)
        self.last = None
        test.runs.append(self)

    def alive(self):
        return self.process.poll() is None

    def shot(self):
        check(self.alive(), "the game ended early (status %s)" % self.process.poll())
        self.last = self.display.grab()
        return self.last

    def settle(self, timeout=30.0, quiet=1.0):
        """Waits until the screen stops changing (for a second: a loaded machine may draw slowly)."""
        end = time.time() + timeout
        previous = self.shot()
        calm_since = time.time()
        while time.time() < end:
            time.sleep(0.15)
            current = self.shot()
            if current.differing(previous) > 0.002:
                calm_since = time.time()
            elif time.time() - calm_since >= quiet:
                return current
            previous = current
        raise Failure("the screen did not settle")

    def wait_change(self, reference, what, timeout=30.0, amount=0.0005, rect=None):
        """Waits until more than `amount` of the screen (or of rect) differs from `reference`;
        fails with `what` when it does not."""
        end = time.time() + timeout
        while time.time() < end:
            if self.shot().differing(reference, rect=rect) > amount:
                return
            time.sleep(0.1)
        raise Failure(what)

    def wait_for(self, condition, what, timeout=30.0):
        """Waits until the screen meets condition(image) and returns that screen; fails with `what`
        when it does not."""
        end = time.time() + timeout
        while time.time() < end:
            if condition(self.shot()):
                return self.last
            time.sleep(0.2)
        raise Failure(what)

    def wait_like(self, reference, what, timeout=30.0):
        """Waits until the screen looks like `reference` (a page seen before) and returns it."""
        end = time.time() + timeout
        while time.time() < end:
            if self.shot().differing(reference) < 0.02:
                return self.settle()
            time.sleep(0.2)
        raise Failure(what)

    def click(self, page, control, new_page=False, changes=None):
        """Clicks a control, parks the pointer in a corner and waits for the page to settle. First,
        with `new_page`, for the next page to replace this one (a third of the screen or more
        changes between two pages), so a slow transition is not taken for the end of it; with
        `changes`, for that control of the page to change."""
        before = self.last or self.shot()
        x, y = self.test.menus.centre(page, control)
        self.display.xdotool("mousemove", x, y)
        time.sleep(0.3)
        self.display.xdotool("click", 1)
        time.sleep(0.2)
        self.display.xdotool("mousemove", 4, 4)
        what = "a click on %s of %s changed nothing" % (control, page)
        if new_page:
            self.wait_change(before, what, amount=0.15)
        elif changes:
            self.wait_change(before, what, amount=0.02, rect=self.test.menus.rect(page, changes))
        return self.settle()

    def skip_intro(self):
        """Esc cuts the intro's pages short until the front end shows."""
        end = time.time() + 60
        while time.time() < end:
            if self.shot().front_end_banner() > 1500:
                self.display.xdotool("mousemove", 4, 4)
                return self.settle()
            if self.last.brightness() > 8:
                self.display.xdotool("key", "Escape")
            time.sleep(0.5)
        raise Failure("the front end did not come up")

    def save(self, step, image=None):
        self.test.save(step, image or self.last)

    def quit(self):
        x, y = self.test.menus.centre("main_menu", "id_quit")
        self.display.xdotool("mousemove", x, y)
        time.sleep(0.3)
        self.display.xdotool("click", 1)
        try:
            status = self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the game did not end after Quit")
        self.stderr.close()
        check(status == 0, "the game ended with status %d" % status)
        report = open(self.stderr_path, errors="replace").read()
        for mark in ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"):
            check(mark not in report, "the sanitizer reported:\n" + report[-4000:])
        # A run without faults prints nothing on the player's terminal: notes go to the trace.
        check(report.strip() == "", "the game printed on standard error:\n" + report[-2000:])


class EndToEnd:
    def __init__(self, args):
        self.bin = os.path.abspath(args.bin)
        self.menus = Menus(args.menu)
        self.frames = args.frames
        os.makedirs(self.frames, exist_ok=True)
        self.folder = tempfile.mkdtemp(prefix="kb_e2e_")
        self.game = os.path.join(self.folder, "game")
        self.step = 0
        self.display = None
        self.runs = []

    def save(self, name, image):
        self.step += 1
        path = os.path.join(self.frames, "EndToEnd_%02d_%s.png" % (self.step, name))
        image.save_png(path)
        print("saved", path)

    def lay_out_the_game(self):
        """The game and the files it reads, in a folder of its own (it saves beside itself)."""
        os.makedirs(self.game)
        for name in os.listdir(self.bin):
            source = os.path.join(self.bin, name)
            if name == "kestrabol" or name.endswith(".ast") or name.endswith(".xml"):
                shutil.copy2(source, self.game)
            elif name in ("levels", "intro"):
                shutil.copytree(source, os.path.join(self.game, name))
        for stale in ("profile.bin", "options.bin", "highscores.bin"):
            check(not os.path.exists(os.path.join(self.game, stale)), "a saved file in a fresh folder")

    def saved(self, name):
        path = os.path.join(self.game, name)
        return open(path, "rb").read() if os.path.exists(path) else None

    def wait_for_file(self, run, name, timeout):
        end = time.time() + timeout
        while time.time() < end:
            check(run.alive(), "the game ended early")
            if self.saved(name) is not None:
                return self.saved(name)
            time.sleep(0.2)
        raise Failure("%s was not written" % name)

    def highscore_of(self, data):
        """The points of the table's entry with our name, or None."""
        check(data is not None and len(data) == 440, "highscores.bin is not the table's 440 bytes")
        for i in range(10):
            name = data[i * 40:(i + 1) * 40].decode("utf-16-le").split("\0")[0]
            if name == NAME:
                return struct.unpack_from("<i", data, 400 + 4 * i)[0]
        return None

    def first_run(self):
        run = Run(self, "first")
        deadline = time.time() + 30
        while run.shot().brightness() < 8:
            check(time.time() < deadline, "the game drew nothing")
            time.sleep(0.2)
        self.save("intro", run.last)
        # The profiles page, once its name boxes show their prompt.
        run.skip_intro()
        edit = self.menus.rect("profiles_menu", "id_text0")
        run.wait_for(lambda image: image.light_pixels(edit) > 250, "the first name box shows no prompt")
        self.save("profiles", run.settle())
        check(self.saved("profile.bin") is None, "a profile before one was made")

        # A name typed into the first slot; its Play button selects it. The box clears its prompt
        # when it takes the focus (a click while the page still comes in is lost: click again).
        for _ in range(4):
            run.click("profiles_menu", "id_text0")
            try:
                run.wait_for(lambda image: image.light_pixels(edit) < 120, "", timeout=8)
                break
            except Failure:
                pass
        else:
            raise Failure("the name box did not take the focus")
        before = run.settle()
        self.display.xdotool("type", "--delay", 90, NAME)
        self.display.xdotool("mousemove", 4, 4)
        run.wait_change(before, "the typed name did not show its Play button", amount=0.02,
                        rect=self.menus.rect("profiles_menu", "id_profile0_select"))
        self.save("name_typed", run.settle())
        run.click("profiles_menu", "id_profile0_select", new_page=True)
        profile = self.wait_for_file(run, "profile.bin", 30)
        check(NAME.encode("utf-16-le") in profile, "profile.bin does not hold the name")
        main_menu = run.settle()
        self.save("main_menu", main_menu)

        levels = run.click("main_menu", "id_continue", new_page=True)
        self.save("level_selection", levels)
        run.click("level_menu", FINALE_BUTTON, changes="id_leveldisplay")
        self.save("finale_chosen", run.last)
        x, y = self.menus.centre("level_menu", "id_start")
        self.display.xdotool("mousemove", x, y)
        time.sleep(0.3)
        self.display.xdotool("click", 1)

        # The level comes up with its countdown; then the ride: the pointer is moved to the same
        # point beside the middle again and again; the game takes each move as a push and puts the
        # pointer back in the middle.
        run.wait_change(run.last, "Start did not start the level", amount=0.15)
        time.sleep(1.0)
        self.save("level_start", run.shot())
        ride = None
        start = time.time()
        end = start + 120
        while self.saved("highscores.bin") is None:
            check(time.time() < end, "the craft did not reach the gate")
            for _ in range(12):
                self.display.xdotool("mousemove", WIDTH // 2 + STEER[0], HEIGHT // 2 + STEER[1])
                time.sleep(0.025)
            if self.saved("highscores.bin") is None:
                ride = run.shot()
        # Reaching the gate completed the game: the score went into the table, and the end page
        # fades in over the level with its banner.
        check(ride is not None, "the game was over before the ride")
        print("the ride took %.1f s" % (time.time() - start))
        winner = self.menus.rect("ingame_menu", "id_winner")
        run.wait_for(lambda image: image.banner_text(winner) > 1500, "no tally after the ride")
        time.sleep(0.5)
        tally = run.shot()
        self.save("ride", ride)
        self.save("tally", tally)
        # The extra life lies just before the gate: its sign goes when the banner comes.
        sign = tally.text_pixels(self.menus.rect("ingame_menu", "id_extralife"), EXTRA_LIFE_GREEN)
        check(sign < 40, "\"Extra life!\" stays over the winner's banner (%d pixels)" % sign)
        points = self.highscore_of(self.saved("highscores.bin"))
        check(points is not None and points > 0, "the highscore table has no entry for the profile")

        # After the end tune the game shows the highscores.
        end = time.time() + 30
        while run.shot().front_end_banner() < 1500:
            check(time.time() < end, "the highscores did not come up")
            time.sleep(0.3)
        self.display.xdotool("mousemove", 4, 4)
        highscores = run.settle()
        self.save("highscores", highscores)
        run.click("highscore_menu", "id_back", new_page=True)
        back = run.wait_like(main_menu, "the highscores' Back did not lead to the main menu")
        self.save("main_menu_again", back)
        run.quit()
        check(os.path.getsize(run.wav) > 44, "no sound was written")
        return main_menu, highscores, run.wav, points

    def second_run(self, main_menu, highscores, points):
        run = Run(self, "second")
        run.skip_intro()
        first = run.wait_like(main_menu, "the second start did not find the profile (no main menu)")
        self.save("second_start", first)
        run.click("main_menu", "id_highscore", new_page=True)
        table = run.wait_like(highscores, "the second start shows other highscores")
        self.save("second_highscores", table)
        check(self.highscore_of(self.saved("highscores.bin")) == points, "the highscore was not kept")
        run.click("highscore_menu", "id_back", new_page=True)
        run.wait_like(first, "the highscores' Back did not lead to the main menu")

        # After the won game the level selection shows the first level chosen, and Start enters it.
        levels = run.click("main_menu", "id_continue", new_page=True)
        self.save("second_level_selection", levels)
        x, y = self.menus.centre("level_menu", "id_start")
        self.display.xdotool("mousemove", x, y)
        time.sleep(0.3)
        self.display.xdotool("click", 1)
        self.display.xdotool("mousemove", 4, 4)
        run.wait_change(levels, "Start did nothing after the won game", amount=0.15)
        heading = self.menus.rect("tut_0_0", "tut_heading")
        tutorial = run.wait_for(lambda image: image.banner_text(heading) > 300,
                                "Start did not lead to the first level's tutorial page")
        self.save("second_tutorial", run.settle())
        # Skip the tutorial; once the level plays, Esc opens the pause page and its Quit leads back
        # to the level selection.
        x, y = self.menus.centre("tut_0_0", "id_start")
        self.display.xdotool("mousemove", x, y)
        time.sleep(0.3)
        self.display.xdotool("click", 1)
        run.wait_change(tutorial, "Skip did not leave the tutorial page", amount=0.15)
        paused = self.menus.rect("ingame_pause", "pause_heading")
        end = time.time() + 30
        while run.shot().banner_text(paused) < 300:
            check(time.time() < end, "Esc did not open the pause page")
            self.display.xdotool("key", "Escape")
            time.sleep(0.5)
        self.save("second_pause", run.settle())
        run.click("ingame_pause", "id_quit", new_page=True)
        self.save("second_level_selection_again", run.last)
        run.click("level_menu", "id_back")
        run.wait_like(first, "the level selection's Back did not lead to the main menu")
        run.quit()

    @staticmethod
    def loudness(path):
        """Peak and RMS (0..1) of a wave file as OpenAL Soft writes it (PCM or float, plain or
        extensible format)."""
        data = open(path, "rb").read()
        check(data[:4] == b"RIFF" and data[8:12] == b"WAVE", "the sound file is not a wave file")
        i = 12
        kind = bits = None
        samples = b""
        while i + 8 <= len(data):
            name, size = data[i:i + 4], struct.unpack_from("<I", data, i + 4)[0]
            body = data[i + 8:i + 8 + size]
            if name == b"fmt ":
                kind, _, _, _, _, bits = struct.unpack_from("<HHIIHH", body)
                if kind == 0xFFFE:
                    kind = struct.unpack_from("<H", body, 24)[0]
            elif name == b"data":
                samples = body
            i += 8 + size + (size & 1)
        if kind == 3 and bits == 32:
            values = struct.unpack("<%df" % (len(samples) // 4), samples[:len(samples) // 4 * 4])
        elif kind == 1 and bits == 16:
            values = [v / 32768.0 for v in struct.unpack("<%dh" % (len(samples) // 2), samples[:len(samples) // 2 * 2])]
        elif kind == 1 and bits == 8:
            values = [(v - 128) / 128.0 for v in samples]
        else:
            raise Failure("a wave format the test does not read: %s, %s bits" % (kind, bits))
        if not values:
            return 0.0, 0.0
        peak = max(abs(v) for v in values)
        some = values[::7]
        rms = (sum(v * v for v in some) / len(some)) ** 0.5
        return peak, rms

    def run(self):
        self.lay_out_the_game()
        self.display = Display()
        try:
            main_menu, highscores, wav, points = self.first_run()
            peak, rms = self.loudness(wav)
            print("sound of the first run: peak %.3f, rms %.4f" % (peak, rms))
            check(peak > 0.05 and rms > 0.002, "the game was silent")
            self.second_run(main_menu, highscores, points)
            print("the finale scored %d and the table kept it" % points)
        finally:
            for run in self.runs:
                if run.alive():
                    run.process.kill()
                    run.process.wait()
            self.display.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True)
    parser.add_argument("--menu", required=True)
    parser.add_argument("--frames", required=True)
    test = EndToEnd(parser.parse_args())
    try:
        test.run()
    except Failure as failure:
        print("FAILED:", failure)
        last = test.runs[-1].last if test.runs else None
        if last is not None:
            test.save("failed", last)
        print("the game's folder is kept:", test.folder)
        return 1
    print("the demo was played end to end")
    return 0


if __name__ == "__main__":
    sys.exit(main())
