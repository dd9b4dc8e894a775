#!/usr/bin/env bash
# sndconv from the command line on WAV files made by sox: a sample entry, a music entry, their
# manifest lines packed by astpack, and the refusals.
# Usage: sndconv_cli_test.sh SNDCONV ASTPACK ASTLS
set -euo pipefail
sndconv=$1
astpack=$2
astls=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

sox -n -r 22050 -c 2 -b 16 "$dir/tone.wav" synth 0.25 sine 440 vol 0.5
sox -n -r 11025 -c 1 -b 8 "$dir/click.wav" synth 0.1 square 1000 vol 0.3

mkdir "$dir/out"
"$sndconv" samp "$dir/tone.wav" "$dir/tone.samp"
"$sndconv" samp --8bit "$dir/click.wav" "$dir/out/click.samp" --manifest "$dir/sounds.manifest" --name "ui click"
"$sndconv" music --quality 0.2 "$dir/tone.wav" "$dir/tone.ogg" --manifest "$dir/sounds.manifest" --name theme

# Header (12 bytes) and mono PCM of every frame of the WAV file.
size16=$(stat -c %s "$dir/tone.samp")
size8=$(stat -c %s "$dir/out/click.samp")
[ "$size16" -eq $((12 + 2 * $(soxi -s "$dir/tone.wav"))) ] || { echo "tone.samp has $size16 bytes"; exit 1; }
[ "$size8" -eq $((12 + $(soxi -s "$dir/click.wav"))) ] || { echo "click.samp has $size8 bytes"; exit 1; }
# The music entry is an Ogg Vorbis file of the same length.
[ "$(head -c 4 "$dir/tone.ogg")" = "OggS" ] || { echo "tone.ogg is not an Ogg file"; exit 1; }
[ "$(soxi -s "$dir/tone.ogg")" -eq "$(soxi -s "$dir/tone.wav")" ] || { echo "tone.ogg length differs"; exit 1; }

# The fragment's lines name the outputs relative to it; astpack packs them under their types.
expected=$'"out/click.samp" "ui click" SAMP\n"tone.ogg" "theme" MP3'
[ "$(cat "$dir/sounds.manifest")" = "$expected" ] || { echo "manifest:"; cat "$dir/sounds.manifest"; exit 1; }
"$astpack" "$dir/sounds.manifest" "$dir/sounds.ast"
listing=$("$astls" "$dir/sounds.ast")
echo "$listing" | grep -q "SAMP" || { echo "no SAMP entry: $listing"; exit 1; }
echo "$listing" | grep -q "MP3" || { echo "no MP3 entry: $listing"; exit 1; }

# Refusals: usage errors give 2, unreadable input 1, and no output file is left.
set +e
"$sndconv" samp "$dir/tone.wav"; [ $? -eq 2 ] || { echo "missing output accepted"; exit 1; }
"$sndconv" music --quality 7 "$dir/tone.wav" "$dir/x.ogg"; [ $? -eq 2 ] || { echo "bad quality accepted"; exit 1; }
head -c 100 /dev/zero > "$dir/junk.wav"
"$sndconv" samp "$dir/junk.wav" "$dir/junk.samp"; [ $? -eq 1 ] || { echo "junk accepted"; exit 1; }
[ ! -e "$dir/junk.samp" ] || { echo "junk output written"; exit 1; }
echo "sndconv_cli: ok"
