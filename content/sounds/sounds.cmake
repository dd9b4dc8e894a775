# Demo sounds, synthesised by sox and converted by sndconv into a sample ('SAMP') or a tune
# ('MP3', an Ogg Vorbis stream). Each entry: name | kind (samp or music) | gain after the peak
# normalisation, in dB | output format | the effects, as in "sox -n <format> <file.wav> <effects>";
# effect chains joined by ':' play one after the other.
#
# The mix: every sample is brought to peaks of KB_SAMPLE_PEAK_DB and every tune to peaks of
# KB_TUNE_PEAK_DB (then the entry's gain), so that with both volumes at their maximum the music
# and any four samples at once stay under full scale. OpenAL plays a mono sample at about 0.6 on
# each side of a stereo output and a stereo tune at 1.0: four samples at -11 dBFS and a tune at
# -14 dBFS (a little more after Ogg Vorbis) peak at about 0.9 together; the music sits about 6 dB
# under the effects. tests/sound/demo_mix_test.cpp holds the built content to it.
find_program(KB_SOX sox REQUIRED)
set(KB_SAMPLE_PEAK_DB -11)
set(KB_TUNE_PEAK_DB -14)

set(kb_content_sounds
  "click|samp|-1.5|-r 22050 -c 1 -b 16|synth 0.06 sine 1400 fade t 0 0.06 0.05"
  "hover|samp|-7.5|-r 22050 -c 1 -b 16|synth 0.035 sine 2100 fade t 0 0.035 0.03"
  "coin|samp|0|-r 22050 -c 1 -b 16|synth 0.09 sine 988 : synth 0.18 sine 1319 fade t 0 0.18 0.12"
  "crate|samp|0|-r 22050 -c 1 -b 16|synth 0.25 brownnoise fade t 0 0.25 0.2"
  "theme|music|0|-r 22050 -c 2 -b 16|synth 6 pluck C3 pluck G3 pluck E4 tremolo 3 40 fade t 0.5 6 1"
  # The options page plays this at the new effects volume (the game looks it up by this name).
  "money|samp|0|-r 22050 -c 1 -b 16|synth 0.07 sine 1568 fade t 0 0.07 0.02 : synth 0.22 sine 2093 synth 0.22 sine fmod 3 fade t 0 0.22 0.18")

# The front end's tune: C, Am, F and G as plucked arpeggios (left) under a slower upper line
# (right), an eighth note every 0.25 s, twice with a different upper line: 16 s that loop.
set(kb_menu_tune_low
  C4 E4 G4 C5 G4 E4 G4 C5  A3 C4 E4 A4 E4 C4 E4 A4  F3 A3 C4 F4 C4 A3 C4 F4  G3 B3 D4 G4 D4 B3 D4 G4)
set(kb_menu_tune_high
  E5 E5 C5 C5 F5 E5 D5 D5  G5 E5 E5 C5 A4 C5 B4 D5)
set(kb_menu_tune "")
foreach(round 0 1)
  set(step 0)
  foreach(low ${kb_menu_tune_low})
    math(EXPR high_index "${round} * 8 + ${step} / 4")
    list(GET kb_menu_tune_high ${high_index} high)
    if(NOT kb_menu_tune STREQUAL "")
      string(APPEND kb_menu_tune " : ")
    endif()
    string(APPEND kb_menu_tune "synth 0.25 pluck ${low} pluck ${high}")
    math(EXPR step "${step} + 1")
  endforeach()
endforeach()
list(APPEND kb_content_sounds "menu|music|0|-r 22050 -c 2 -b 16|${kb_menu_tune}")

set(kb_content_sound_entries)
foreach(sound ${kb_content_sounds})
  string(REPLACE "|" ";" parts "${sound}")
  list(GET parts 0 name)
  list(GET parts 1 kind)
  list(GET parts 2 trim)
  list(GET parts 3 format)
  list(GET parts 4 effects)
  separate_arguments(format UNIX_COMMAND "${format}")
  separate_arguments(effects UNIX_COMMAND "${effects}")
  set(raw ${kb_content_out}/sounds/${name}.raw.wav)
  set(wav ${kb_content_out}/sounds/${name}.wav)
  if(kind STREQUAL "samp")
    set(entry ${kb_content_out}/sounds/${name}.samp)
    set(peak ${KB_SAMPLE_PEAK_DB})
  else()
    set(entry ${kb_content_out}/sounds/${name}.ogg)
    set(peak ${KB_TUNE_PEAK_DB})
  endif()
  add_custom_command(
    OUTPUT ${entry}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kb_content_out}/sounds
    COMMAND ${KB_SOX} -R -n ${format} ${raw} ${effects}
    COMMAND ${KB_SOX} -R ${raw} ${wav} gain -n ${peak} gain ${trim}
    COMMAND sndconv ${kind} ${wav} ${entry}
    DEPENDS sndconv ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "sound ${name}"
    VERBATIM)
  list(APPEND kb_content_sound_entries ${entry})
endforeach()
