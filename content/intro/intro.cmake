# The intro pages: "intro.xml" and the pictures it names are files beside the game (the intro
# reads them from disk, not from the archive). Each SVG here is rendered at its own size by
# rsvg-convert into ${KB_BIN_DIR}/intro/.
set(kb_intro_pictures engine mission title craft coin)
set(kb_intro_outputs ${KB_BIN_DIR}/intro.xml)
add_custom_command(
  OUTPUT ${KB_BIN_DIR}/intro.xml
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/intro/intro.xml ${KB_BIN_DIR}/intro.xml
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/intro/intro.xml
  COMMENT "intro intro.xml")
foreach(picture ${kb_intro_pictures})
  set(png ${KB_BIN_DIR}/intro/${picture}.png)
  set(svg ${CMAKE_CURRENT_SOURCE_DIR}/intro/${picture}.svg)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KB_BIN_DIR}/intro
    COMMAND ${KB_RSVG_CONVERT} -f png -o ${png} ${svg}
    DEPENDS ${svg}
    COMMENT "intro picture ${picture}"
    VERBATIM)
  list(APPEND kb_intro_outputs ${png})
endforeach()
add_custom_target(intro_content ALL DEPENDS ${kb_intro_outputs})
