# The menu pages: "menu.xml" (an archive entry named after the file) and the pictures it names,
# drawn as SVG in this folder and rendered at build time (cmake/KbContent.cmake).
kb_svg_texture(NAME "menu/title_bg#"     SVG menus/title_bg.svg)
kb_svg_texture(NAME "menu/panel#"        SVG menus/panel.svg)
kb_svg_texture(NAME "menu/button#"       SVG menus/button.svg)
kb_svg_texture(NAME "menu/button_glow#"  SVG menus/button_glow.svg)
kb_svg_texture(NAME "menu/check_box#"    SVG menus/check_box.svg)
kb_svg_texture(NAME "menu/check_mark#"   SVG menus/check_mark.svg)
kb_svg_texture(NAME "menu/radio_box#"    SVG menus/radio_box.svg)
kb_svg_texture(NAME "menu/radio_dot#"    SVG menus/radio_dot.svg)
kb_svg_texture(NAME "menu/slider_track#" SVG menus/slider_track.svg)
kb_svg_texture(NAME "menu/slider_knob#"  SVG menus/slider_knob.svg)

set(KB_MENU_XML ${CMAKE_CURRENT_SOURCE_DIR}/menus/menu.xml)
