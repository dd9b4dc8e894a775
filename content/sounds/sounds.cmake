# Demo sounds, synthesised by sox and converted by sndconv into a sample ('SAMP') or a tune
# ('MP3', an Ogg Vorbis stream). Each entry: name | kind (samp or music) | output format | the
# effects, as in "sox -n <format> <file.wav> <effects>".
find_program(KB_SOX sox REQUIRED)

set(kb_content_sounds
  "click|samp|-r 22050 -c 1 -b 16|synth 0.06 sine 1400 fade t 0 0.06 0.05 vol 0.6"
  "hover|samp|-r 22050 -c 1 -b 16|synth 0.035 sine 2100 fade t 0 0.035 0.03 vol 0.3"
  "coin|samp|-r 22050 -c 1 -b 16|synth 0.09 sine 988 : synth 0.18 sine 1319 fade t 0 0.18 0.12 vol 0.5"
  "crate|samp|-r 22050 -c 1 -b 16|synth 0.25 brownnoise fade t 0 0.25 0.2 vol 0.8"
  "theme|music|-r 22050 -c 2 -b 16|synth 6 pluck C3 pluck G3 pluck E4 tremolo 3 40 fade t 0.5 6 1 vol 0.5")

set(kb_content_sound_entries)
foreach(sound ${kb_content_sounds})
  string(REPLACE "|" ";" parts "${sound}")
  list(GET parts 0 name)
  list(GET parts 1 kind)
  list(GET parts 2 format)
  list(GET parts 3 effects)
  separate_arguments(format UNIX_COMMAND "${format}")
  separate_arguments(effects UNIX_COMMAND "${effects}")
  if(kind STREQUAL "samp")
    set(entry ${kb_content_out}/sounds/${name}.samp)
  else()
    set(entry ${kb_content_out}/sounds/${name}.ogg)
  endif()
  add_custom_command(
    OUTPUT ${entry}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kb_content_out}/sounds
    COMMAND ${KB_SOX} -n ${format} ${kb_content_out}/sounds/${name}.wav ${effects}
    COMMAND sndconv ${kind} ${kb_content_out}/sounds/${name}.wav ${entry}
    DEPENDS sndconv ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "sound ${name}"
    VERBATIM)
  list(APPEND kb_content_sound_entries ${entry})
endforeach()
