# The gameplay's pictures: the craft, enemies, objects, floors, terrain, walls, backdrops and the
# level-menu stage pictures. artgen.py (Python, standard library only) writes their SVG sources
# at build time; kb_svg_texture renders each one and turns it into a 'TEX' entry. The list of
# pictures (entry name, file, size, format) comes from the generator itself.
#
#   cmake --build build/rel --target art_preview
# renders a labelled contact sheet and a mock-up of a small level of each stage into
# ${CMAKE_CURRENT_BINARY_DIR}/art/preview/ (contact.png, scene_jungle.png, scene_underwater.png).
find_program(KB_PYTHON3 python3 REQUIRED)

set(kb_art_dir ${CMAKE_CURRENT_LIST_DIR})
set(kb_art_out ${CMAKE_CURRENT_BINARY_DIR}/art)
file(GLOB kb_art_sources CONFIGURE_DEPENDS ${kb_art_dir}/*.py)
execute_process(
  COMMAND ${KB_PYTHON3} -B ${kb_art_dir}/artgen.py --list
  OUTPUT_VARIABLE kb_art_list
  RESULT_VARIABLE kb_art_rc)
if(NOT kb_art_rc EQUAL 0)
  message(FATAL_ERROR "content/art/artgen.py --list failed")
endif()
# A new or renamed picture changes the list: configure again when a generator source changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kb_art_sources})
# The list beside the pictures, for the content check (sheet sizes and frame counts).
file(MAKE_DIRECTORY ${kb_art_out})
file(WRITE ${kb_art_out}/pictures.list.tmp "${kb_art_list}")
configure_file(${kb_art_out}/pictures.list.tmp ${kb_art_out}/pictures.list COPYONLY)

string(REPLACE "\n" ";" kb_art_lines "${kb_art_list}")
set(kb_art_svgs)
foreach(line ${kb_art_lines})
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 1 file)
  list(APPEND kb_art_svgs ${kb_art_out}/svg/${file})
endforeach()

# The generator rewrites only the files whose text changed, so one edit re-renders only the
# pictures it touches.
add_custom_command(
  OUTPUT ${kb_art_svgs}
  COMMAND ${KB_PYTHON3} -B ${kb_art_dir}/artgen.py ${kb_art_out}/svg
  DEPENDS ${kb_art_sources}
  COMMENT "picture sources (content/art/artgen.py)"
  VERBATIM)

foreach(line ${kb_art_lines})
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 width)
  list(GET fields 3 height)
  list(GET fields 4 format)
  kb_svg_texture(NAME "${name}" SVG ${kb_art_out}/svg/${file} WIDTH ${width} HEIGHT ${height} FORMAT ${format})
endforeach()

find_program(KB_RSVG_CONVERT rsvg-convert REQUIRED)
add_custom_target(art_preview
  COMMAND ${KB_PYTHON3} -B ${kb_art_dir}/preview.py ${kb_art_out}/svg ${kb_art_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kb_art_out}/preview
  COMMAND ${KB_RSVG_CONVERT} -o ${kb_art_out}/preview/contact.png ${kb_art_out}/contact.svg
  COMMAND ${KB_RSVG_CONVERT} -o ${kb_art_out}/preview/scene_jungle.png ${kb_art_out}/scene_jungle.svg
  COMMAND ${KB_RSVG_CONVERT} -o ${kb_art_out}/preview/scene_underwater.png ${kb_art_out}/scene_underwater.svg
  DEPENDS ${kb_art_svgs}
  COMMENT "picture previews in ${kb_art_out}/preview"
  VERBATIM)
