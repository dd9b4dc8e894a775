#pragma once
// The level compiler: a Tiled map (.tmx as Tiled 1.8 saves it, tile layers in CSV) to the game's
// level file. The map conventions (README, "Levels in Tiled"):
//
//   map           orthogonal, finite, square tiles; one tile is one level cell (32 world units);
//                 the map's x is the level's x, its rows run the other way (the bottom row is
//                 the level's row 0), so the game shows the map turned by 45 degrees, not
//                 mirrored; object positions are scaled by 32 / tilewidth
//   "ground"      tile layer, required: a cell with any tile is ground, an empty cell a hole
//   "height"      tile layer, optional: a tile's int property `height` (-128..127, steps of
//                 13.07 units) raises its cell flat to that height; a corner shared by painted
//                 cells takes the highest of them, a corner without one stays at 0
//   "walls"       tile layer, optional: a wall stands on every cell with a tile; its mask (the
//                 record's variant) says which neighbours are walls too: 1 at -x, 2 at +x, 4 at
//                 -z, 8 at +z. The game leaves out the faces towards -x and -z neighbours and cuts
//                 the faces and the top from the wall texture by it, so runs of walls join. The
//                 tile's int property `wallStyle` (0-3) is checked and otherwise has no effect
//   object layers any number, any names: each object is a level object at its centre; its
//                 editorID comes from its own property `editorID` or from its type's default in
//                 the object types file; `variant` (0-255) and `shapeType` (0-9) likewise
//                 (default 0); one object of type "Start" is the player's start point
//
// Other tile layer names are refused (a misspelt layer would silently do nothing); image layers
// are ignored; group layers are walked.

#include "game/level_file.h"

#include <string>

namespace tools::lvlc {

// Compiles the map; typesPath is the object types file (empty: "objecttypes.xml" beside the
// map). False with "FILE:LINE: reason" (or "FILE: reason") in `error`.
bool CompileTmx(const std::string& mapPath, const std::string& typesPath, LevelFile& file,
                std::string& error);

// The --info text of a level file read by the game's reader.
std::string FormatLevelInfo(const LevelFile& file);

} // namespace tools::lvlc
