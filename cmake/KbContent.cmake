# Pictures of the content: SVG sources rendered by rsvg-convert at build time, then turned into
# 'TEX' archive entries by our texture converter.
#
#   kb_svg_texture(NAME "entry-name#" SVG file.svg [WIDTH w] [HEIGHT h] [FORMAT argb|...] [MIPS])
#       One picture. NAME is the entry name the game looks it up by (end it with '#').
#       WIDTH/HEIGHT: the rendered size (default: the SVG's own); FORMAT: texconv's --format
#       (default argb); MIPS: the full mip chain (default: one level).
#   kb_svg_texture_manifest(OUT)
#       Writes OUT, a manifest fragment that includes every picture made so far in this folder;
#       an archive manifest includes it. The variable KB_SVG_TEXTURE_OUTPUTS then lists the files
#       to put under the archive's DEPENDS.
#
# Each picture gets its own folder under ${CMAKE_CURRENT_BINARY_DIR}/textures, emptied before
# every run so the converter's manifest line is never written twice.

find_program(KB_RSVG_CONVERT rsvg-convert REQUIRED)

function(kb_svg_texture)
  cmake_parse_arguments(ARG "MIPS" "NAME;SVG;WIDTH;HEIGHT;FORMAT" "" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_SVG)
    message(FATAL_ERROR "kb_svg_texture: NAME and SVG are required")
  endif()
  get_filename_component(svg ${ARG_SVG} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  # The converter's file base: the name with everything but letters, digits, '-' and '_' as '_'.
  string(REGEX REPLACE "[^A-Za-z0-9_-]" "_" base "${ARG_NAME}")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/textures/${base})
  set(size_args)
  if(ARG_WIDTH)
    list(APPEND size_args -w ${ARG_WIDTH})
  endif()
  if(ARG_HEIGHT)
    list(APPEND size_args -h ${ARG_HEIGHT})
  endif()
  set(format argb)
  if(ARG_FORMAT)
    set(format ${ARG_FORMAT})
  endif()
  if(ARG_MIPS)
    set(levels --mips)
    set(outputs ${dir}/${base}.mip0)
  else()
    set(levels --single)
    set(outputs ${dir}/${base}.tex)
  endif()
  add_custom_command(
    OUTPUT ${dir}/texconv.manifest ${outputs} ${dir}/${base}.mip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${dir}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${KB_RSVG_CONVERT} ${size_args} -f png -o ${dir}/${base}.png ${svg}
    COMMAND texconv --format ${format} ${levels} ${dir}/${base}.png ${ARG_NAME} ${dir}
    DEPENDS texconv ${svg}
    COMMENT "picture ${ARG_NAME}"
    VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY KB_SVG_TEXTURE_MANIFESTS ${dir}/texconv.manifest)
endfunction()

function(kb_svg_texture_manifest out)
  get_property(manifests DIRECTORY PROPERTY KB_SVG_TEXTURE_MANIFESTS)
  set(text "# Pictures rendered from SVG (kb_svg_texture); written by CMake.\n")
  foreach(m ${manifests})
    string(APPEND text "include ${m}\n")
  endforeach()
  file(WRITE ${out}.tmp "${text}")
  configure_file(${out}.tmp ${out} COPYONLY)
  set(KB_SVG_TEXTURE_OUTPUTS ${manifests} PARENT_SCOPE)
endfunction()
