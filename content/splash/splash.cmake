# The splash window's bitmaps. They are resources of the executable, not archive entries: each
# SVG here is rendered at its own size by rsvg-convert, and rescomp turns the pictures into a C++
# source that app/CMakeLists.txt builds into the game. The window shows "SPLASH" when there is
# one, else one of "SPLASH1".."SPLASH9" at random.
#
#   kb_splash_bitmaps(OUT_CPP)   the rule that writes OUT_CPP from the list below
find_program(KB_RSVG_CONVERT rsvg-convert REQUIRED)

set(KB_SPLASH_BITMAPS
  SPLASH1 ${CMAKE_CURRENT_LIST_DIR}/splash1.svg
  SPLASH2 ${CMAKE_CURRENT_LIST_DIR}/splash2.svg
  SPLASH3 ${CMAKE_CURRENT_LIST_DIR}/splash3.svg)

function(kb_splash_bitmaps out)
  set(pngs)
  set(args)
  set(list ${KB_SPLASH_BITMAPS})
  while(list)
    list(POP_FRONT list name svg)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/bitmaps/${name}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/bitmaps
      COMMAND ${KB_RSVG_CONVERT} -f png -o ${png} ${svg}
      DEPENDS ${svg}
      COMMENT "bitmap ${name}"
      VERBATIM)
    list(APPEND pngs ${png})
    list(APPEND args ${name}=${png})
  endwhile()
  add_custom_command(
    OUTPUT ${out}
    COMMAND rescomp ${out} ${args}
    DEPENDS rescomp ${pngs}
    COMMENT "bitmap resources"
    VERBATIM)
endfunction()
