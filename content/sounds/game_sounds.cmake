# The gameplay's sounds: object, craft and enemy samples synthesised by sox, and the tunes of the
# levels and of the level ends, played from notes by tunes.py (through sox). Samples are brought
# to peaks of KB_SAMPLE_PEAK_DB and tunes to KB_TUNE_PEAK_DB (the mix, in sounds/sounds.cmake),
# then converted by sndconv into a sample ('SAMP') or an Ogg tune ('MP3'). The entries go into a
# manifest fragment, ${KB_GAME_SOUNDS_MANIFEST}, that the demo manifest includes;
# ${kb_game_sound_entries} lists the files for the archive's DEPENDS.
#
# A sample: name | gain after the peak normalisation, in dB (dense sounds are taken down so that
# all sound about as loud) | effects, as in "sox -n -r 22050 -c 1 -b 16 <file.wav> <effects>";
# effect chains joined by ':' play one after the other.
find_program(KB_SOXI soxi REQUIRED)
find_program(KB_PYTHON3 python3 REQUIRED)

set(kb_game_samples
  # The craft.
  "appear|0|synth 0.5 sine 300-1500 synth 0.5 sine amod 18 fade t 0.01 0.5 0.2"
  "shoot|-4|synth 0.14 square 1700-260 vol 0.5 lowpass 3500 fade t 0.002 0.14 0.1"
  "bounce|0|synth 0.16 sine 240-80 synth 0.16 sine mix 480-160 fade t 0.002 0.16 0.12"
  "craft_dead|0|synth 0.9 brownnoise synth 0.9 sine mix 140-35 vol 0.7 lowpass 1200 fade t 0.004 0.9 0.8"
  "extralife|-5|synth 0.09 square 523 vol 0.4 lowpass 2600 : synth 0.09 square 659 vol 0.4 lowpass 2600 : synth 0.09 square 784 vol 0.4 lowpass 2600 : synth 0.28 square 1047 vol 0.4 lowpass 2600 fade t 0 0.28 0.2"
  "special|0|synth 0.6 sine 700-2100 synth 0.6 sine amod 22 tremolo 9 40 fade t 0.01 0.6 0.35"
  "teleport|0|synth 0.8 sine 180-1400 synth 0.8 sine fmod 6 tremolo 14 60 fade t 0.05 0.8 0.3"
  # Pick-ups, floors and things.
  "health|-2|synth 0.12 sine 587 : synth 0.26 sine 880 tremolo 12 30 fade t 0 0.26 0.2"
  "boost|0|synth 0.42 pinknoise vol 0.6 highpass 500 synth 0.42 sine mix 200-900 fade t 0.02 0.42 0.3"
  "bumper|0|synth 0.3 sine 1046-523 synth 0.3 sine fmod 35 fade t 0.002 0.3 0.26"
  "zap|0|synth 0.3 sawtooth 90 synth 0.3 square fmod 45 vol 0.6 highpass 200 tremolo 25 60 fade t 0.005 0.3 0.15"
  "switch|0|synth 0.04 square 240 vol 0.5 lowpass 2000 : synth 0.3 sawtooth 160-55 vol 0.5 lowpass 900 fade t 0 0.3 0.25"
  "memory|0|synth 0.6 sine 880 synth 0.6 sine fmod 1320 fade t 0.003 0.6 0.55"
  "memory_done|0|synth 0.14 sine 784 synth 0.14 sine fmod 1176 fade t 0 0.14 0.12 : synth 0.14 sine 988 synth 0.14 sine fmod 1482 fade t 0 0.14 0.12 : synth 0.5 sine 1175 synth 0.5 sine fmod 1763 fade t 0 0.5 0.45"
  "crate_done|0|synth 0.1 pluck 659 : synth 0.1 pluck 831 : synth 0.34 pluck 988 fade t 0 0.34 0.2"
  "goal|0|synth 0.1 pluck 392 : synth 0.1 pluck 523 : synth 0.1 pluck 659 : synth 0.45 pluck 784 fade t 0 0.45 0.3"
  # Enemies.
  "enemy_appear|0|synth 0.6 triangle 140-520 tremolo 11 70 vol 0.8 lowpass 2400 fade t 0.05 0.6 0.25"
  "enemy_dead|0|synth 0.45 sawtooth 420-55 vol 0.6 lowpass 1600 synth 0.45 brownnoise mix fade t 0.003 0.45 0.35")

# Tunes: name of a tunes.py tune; music/<name># in the archive.
set(kb_game_tunes jungle underwater levelcomplete stagecomplete gamecomplete gameover)

set(kb_game_sound_entries)
set(kb_game_sound_manifest "# Gameplay sounds (sounds/game_sounds.cmake); written by CMake.\n")
foreach(sound ${kb_game_samples})
  string(REPLACE "|" ";" parts "${sound}")
  list(GET parts 0 name)
  list(GET parts 1 trim)
  list(GET parts 2 effects)
  separate_arguments(effects UNIX_COMMAND "${effects}")
  set(dir ${kb_content_out}/sounds/game)
  set(entry ${dir}/${name}.samp)
  add_custom_command(
    OUTPUT ${entry}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${KB_SOX} -R -n -r 22050 -c 1 -b 16 ${dir}/${name}.raw.wav ${effects}
    COMMAND ${KB_SOX} -R ${dir}/${name}.raw.wav ${dir}/${name}.wav gain -n ${KB_SAMPLE_PEAK_DB} gain ${trim}
    COMMAND sndconv samp ${dir}/${name}.wav ${entry}
    DEPENDS sndconv ${CMAKE_CURRENT_LIST_FILE} ${CMAKE_CURRENT_LIST_DIR}/sounds.cmake
    COMMENT "sound ${name}"
    VERBATIM)
  list(APPEND kb_game_sound_entries ${entry})
  string(APPEND kb_game_sound_manifest "${entry} sfx/${name}# SAMP\n")
endforeach()

foreach(tune ${kb_game_tunes})
  set(dir ${kb_content_out}/sounds/game)
  set(entry ${dir}/${tune}.ogg)
  add_custom_command(
    OUTPUT ${entry}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E env SOX=${KB_SOX} SOXI=${KB_SOXI}
            ${KB_PYTHON3} -B ${CMAKE_CURRENT_LIST_DIR}/tunes.py ${tune} ${dir}/${tune}.wav ${KB_TUNE_PEAK_DB}
    COMMAND sndconv music ${dir}/${tune}.wav ${entry}
    DEPENDS sndconv ${CMAKE_CURRENT_LIST_DIR}/tunes.py ${CMAKE_CURRENT_LIST_FILE}
            ${CMAKE_CURRENT_LIST_DIR}/sounds.cmake
    COMMENT "tune ${tune}"
    VERBATIM)
  list(APPEND kb_game_sound_entries ${entry})
  string(APPEND kb_game_sound_manifest "${entry} music/${tune}# MP3\n")
endforeach()

set(KB_GAME_SOUNDS_MANIFEST ${kb_content_out}/game_sounds.manifest)
file(WRITE ${KB_GAME_SOUNDS_MANIFEST}.tmp "${kb_game_sound_manifest}")
configure_file(${KB_GAME_SOUNDS_MANIFEST}.tmp ${KB_GAME_SOUNDS_MANIFEST} COPYONLY)
