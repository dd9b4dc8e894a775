#!/usr/bin/env python3
"""The game's tunes, written as notes and played by sox:

    tunes.py NAME OUT.wav [PEAK]   renders one tune (22050 Hz stereo, peaks at PEAK dBFS, -3 by
                                   default; the build passes the mix's tune level)
    tunes.py --list                the tune names

Each tune is a few voices (an instrument and a line of notes); every voice becomes one sox
command whose effect chains (one a note, joined by ':') play one after the other, then sox mixes
the voices. The level tunes end exactly on their last bar so that they loop; the end tunes are
short jingles (the game waits for them, at most 7 seconds).

A line is text: "E5:2 A5 G5:1 . D5:4", a note name (with # or b) or "." for a rest, and after a
':' its length in steps (1 when left out); a tune says how long a step is."""

import os
import subprocess
import sys
import tempfile

SOX = os.environ.get("SOX", "sox")
SOXI = os.environ.get("SOXI", "soxi")
RATE = "22050"

_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def freq(note):
    name = note[0].upper()
    rest = note[1:]
    semis = _NAMES[name]
    while rest and rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + semis
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def parse(line):
    out = []
    for tok in line.split():
        if ":" in tok:
            n, s = tok.split(":")
            steps = float(s)
        else:
            n, steps = tok, 1.0
        out.append((None if n == "." else n, steps))
    return out


def _f(v):
    return "%.4f" % v


# -- instruments: sox effect chains for one note of `dur` seconds ---------------------------------
def silence(dur):
    return ["synth", _f(dur), "sine", "100", "vol", "0"]


def marimba(f, dur, vol):
    ring = min(dur, 0.45)
    return ["synth", _f(ring), "sine", _f(f), "synth", _f(ring), "sine", "mix", _f(f * 4.0), "fade", "q", "0.002",
            _f(ring), _f(ring * 0.95), "vol", _f(vol), "pad", "0", _f(dur - ring)]


def pluck(f, dur, vol):
    return ["synth", _f(dur), "pluck", _f(f), "fade", "q", "0.002", _f(dur), _f(min(0.08, dur * 0.4)), "vol", _f(vol)]


def bell(f, dur, vol):
    return ["synth", _f(dur), "sine", _f(f), "synth", _f(dur), "sine", "fmod", _f(f * 1.5), "fade", "q", "0.003",
            _f(dur), _f(dur * 0.9), "vol", _f(vol)]


def pad(f, dur, vol):
    return ["synth", _f(dur), "triangle", _f(f), "tremolo", "4.5", "25", "fade", "q", _f(min(0.25, dur * 0.3)),
            _f(dur), _f(min(0.3, dur * 0.3)), "vol", _f(vol)]


def bass(f, dur, vol):
    return ["synth", _f(dur), "square", _f(f), "vol", _f(vol * 0.7), "lowpass", "420", "fade", "q", "0.004", _f(dur),
            _f(min(0.06, dur * 0.3))]


def sub(f, dur, vol):
    return ["synth", _f(dur), "sine", _f(f), "fade", "q", "0.02", _f(dur), _f(min(0.2, dur * 0.3)), "vol", _f(vol)]


def brass(f, dur, vol):
    return ["synth", _f(dur), "sawtooth", _f(f), "vol", _f(vol * 0.7), "lowpass", "2200", "fade", "q", "0.02", _f(dur),
            _f(min(0.1, dur * 0.3))]


# Drum hits: the note name picks the sound.
def drum(kind, dur, vol):
    hits = {
        "K": (0.14, ["sine", "130-40"], []),
        "S": (0.11, ["whitenoise"], ["lowpass", "5000", "highpass", "300"]),
        "H": (0.03, ["whitenoise"], ["highpass", "7000"]),
        "B": (0.10, ["sine", "420-260"], []),  # a bongo
        "b": (0.12, ["sine", "300-190"], []),
        "P": (0.05, ["sine", "900-1600"], []),  # a bubble
    }
    length, gen, fx = hits[kind]
    length = min(length, dur)
    return (["synth", _f(length)] + gen + ["vol", _f(vol * 0.7)] + fx
            + ["fade", "q", "0.001", _f(length), _f(length * 0.85), "pad", "0", _f(dur - length)])


def voice(step, line, instrument, vol):
    chains = []
    for name, steps in parse(line):
        dur = step * steps
        if name is None:
            chains.append(silence(dur))
        elif instrument is drum:
            chains.append(drum(name, dur, vol))
        else:
            chains.append(instrument(freq(name), dur, vol))
    args = []
    for i, c in enumerate(chains):
        if i:
            args.append(":")
        args.extend(c)
    return args


# -- the tunes --------------------------------------------------------------------------------
def _bars(*bars):
    return " ".join(bars)


TUNES = {}

# Jungle: A minor pentatonic on a marimba over bongos, 112 beats a minute, 8 bars, loops.
TUNES["jungle"] = dict(step=60.0 / 112 / 2, loop=True, reverb=20, voices=[
    (marimba, 0.8, _bars("E5 A5 G5 E5 D5:2 E5:2", "C5:2 A4 C5 D5:2 C5 A4", "E5 G5 A5 G5 E5:2 G5:2",
                         "D5:3 E5 D5 B4 G4:2",
                         "A5 G5 E5 G5 A5:2 C6:2", "A5 G5 E5 D5 C5:2 A4:2", "B4 D5 G5 D5 B4:2 D5 E5",
                         "E5:2 G#5:2 B5:2 E5:2")),
    (marimba, 0.45, _bars(". A4:2 C5:2 E5:2 .", ". F4:2 A4:2 C5:2 .", ". G4:2 C5:2 E5:2 .", ". G4:2 B4:2 D5:2 .",
                          ". A4:2 C5:2 E5:2 .", ". F4:2 A4:2 C5:2 .", ". G4:2 B4:2 D5:2 .", ". G#4:2 B4:2 E5:2 .")),
    (bass, 0.7, _bars("A2:3 A2:1 E3:2 A2:2", "F2:3 F2:1 C3:2 F2:2", "C3:3 C3:1 G3:2 C3:2", "G2:3 G2:1 D3:2 G2:2",
                      "A2:3 A2:1 E3:2 A2:2", "F2:3 F2:1 C3:2 F2:2", "G2:3 G2:1 D3:2 G2:2", "E2:3 E2:1 B2:2 E2:2")),
    (drum, 0.55, " ".join(["K B H b K H B b"] * 7 + ["K B b B K b B B"])),
])

# Under water: slow pads in D minor, a bell now and then, a deep sine under it; 8 bars, loops.
TUNES["underwater"] = dict(step=60.0 / 72, loop=True, reverb=60, voices=[
    (pad, 0.35, _bars("D4:4", "Bb3:4", "F4:4", "C4:4", "D4:4", "Bb3:4", "G3:4", "A3:4")),
    (pad, 0.3, _bars("F4:4", "D4:4", "A4:4", "E4:4", "F4:4", "D4:4", "Bb3:4", "C#4:4")),
    (pad, 0.25, _bars("A4:4", "F4:4", "C5:4", "G4:4", "A4:4", "F4:4", "D4:4", "E4:4")),
    (bell, 0.5, _bars("A5:1.5 . F5:0.5 E5:1", "D5:3 .", "C5:1.5 . A5:0.5 G5:1", "E5:3 .",
                      "A5:1.5 . C6:0.5 A5:1", "F5:3 .", "D5:1 E5:1 F5:1 G5:1", "E5:2 C#5:2")),
    (sub, 0.6, _bars("D2:4", "Bb1:4", "F2:4", "C2:4", "D2:4", "Bb1:4", "G1:4", "A1:4")),
    (drum, 0.25, " ".join([". . P . . P . ."] * 4)),
])

# End jingles.
TUNES["levelcomplete"] = dict(step=60.0 / 150 / 2, loop=False, reverb=30, voices=[
    (brass, 0.5, "G4 C5 E5 G5 C6:4 . G5 C6:6"),
    (pluck, 0.6, "G4 C5 E5 G5 C6:4 . G5 C6:6"),
    (pad, 0.35, "C4:8 E4:8"),
    (pad, 0.3, "E4:8 G4:8"),
    (bass, 0.6, "C3:4 G2:4 C3:8"),
    (drum, 0.5, "K H S H K K S:3 K:4 ."),
])

TUNES["stagecomplete"] = dict(step=60.0 / 132 / 2, loop=False, reverb=35, voices=[
    (brass, 0.5, "C5 E5 G5 C6:2 G5 C6:2 D6 C6 B5 A5 G5:2 . G5 A5 B5 C6:8"),
    (pluck, 0.55, "C5 E5 G5 C6:2 G5 C6:2 D6 C6 B5 A5 G5:2 . G5 A5 B5 C6:8"),
    (pad, 0.3, "E4:8 F4:4 G4:4 E4:8"),
    (pad, 0.3, "G4:8 A4:4 B4:4 G4:8"),
    (bass, 0.6, "C3:4 C3:4 F2:4 G2:4 C3:8"),
    (drum, 0.5, "K H S H K H S H K H S H K S S S K:8"),
])

TUNES["gamecomplete"] = dict(step=60.0 / 140 / 2, loop=False, reverb=45, voices=[
    (brass, 0.5, "G4:2 C5:2 E5:2 G5:2 F5:2 A5:2 C6:4 B5:2 G5:2 D6:4 C6:6"),
    (marimba, 0.5, "C6 G5 E5 G5 C6 G5 E5 G5 F5 C6 A5 C6 F5 C6 A5 C6 G5 D6 B5 D6 G5 D6 B5 D6 C6:6"),
    (pad, 0.3, "E4:8 F4:8 D4:8 E4:6"),
    (pad, 0.3, "G4:8 A4:8 G4:8 G4:6"),
    (pad, 0.25, "C5:8 C5:8 B4:8 C5:6"),
    (bass, 0.6, "C3:4 C3:4 F2:4 F2:4 G2:4 G2:4 C3:6"),
    (drum, 0.5, "K H S H K H S H K H S H K H S H K H S H K S S S K:6"),
])

TUNES["gameover"] = dict(step=60.0 / 100 / 2, loop=False, reverb=50, voices=[
    (pluck, 0.6, "E5:2 D5:2 C5:2 B4:2 G#4:2 A4:6"),
    (pad, 0.35, "A3:8 E3:2 A3:6"),
    (pad, 0.3, "C4:8 B3:2 C4:6"),
    (sub, 0.6, "A1:8 E2:2 A1:6"),
])


def render(name, out, peak=-3.0):
    tune = TUNES[name]
    step = tune["step"]
    with tempfile.TemporaryDirectory() as tmp:
        parts = []
        for i, (inst, vol, line) in enumerate(tune["voices"]):
            path = os.path.join(tmp, "v%d.wav" % i)
            subprocess.check_call([SOX, "-R", "-n", "-r", RATE, "-c", "1", "-b", "16", path] + voice(step, line, inst, vol))
            parts.append(path)
        mixed = os.path.join(tmp, "mix.wav")
        # The longest voice sets the length; a loop is cut to a whole number of bars.
        subprocess.check_call([SOX, "-R", "-m"] + parts + [mixed])
        length = float(subprocess.check_output([SOXI, "-D", mixed]).decode().strip())
        fx = []
        if not tune["loop"]:
            # A jingle rings out; a loop stops on its last beat.
            fx += ["pad", "0", "0.6"]
            length += 0.6
        if tune["reverb"]:
            fx += ["reverb", str(tune["reverb"])]
        if not tune["loop"]:
            fx += ["fade", "q", "0", _f(length), "0.5"]
        fx += ["remix", "1", "1", "gain", "-n", "%g" % peak]
        subprocess.check_call([SOX, "-R", mixed, "-r", RATE, "-c", "2", "-b", "16", out] + fx)


def main(argv):
    if len(argv) == 2 and argv[1] == "--list":
        print("\n".join(sorted(TUNES)))
        return 0
    if len(argv) in (3, 4) and argv[1] in TUNES:
        render(argv[1], argv[2], float(argv[3]) if len(argv) == 4 else -3.0)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
