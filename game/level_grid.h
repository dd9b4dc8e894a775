#pragma once
// LevelGrid: the level's cells (32 x 32 world units, the terrain's cells) as the enemies see
// them: which cells solid objects block, which cells enemies hold, and a path field in which
// every reachable cell near the player holds the direction of its next step towards the player.
// The level makes the grid at construction, fills it once its objects exist (Build), and
// refreshes the path field every 0.5 s while enemies can spawn; moving objects leave their cells
// before they move and enter them again after.
//
// Cell index = width * z + x. A world point (x, z) lies in cell (trunc(x / 32), trunc(z / 32)).
// Directions: 0 +z, 1 +x+z, 2 +x, 3 +x-z, 4 -z, 5 -x-z, 6 -x, 7 -x+z. The search steps to the
// eight neighbours of a cell inside the level only (never across a row end).
// An object covers the cells of its footprint (2 units in from each edge) grown by one cell on
// every side, clipped to the level.

#include <cstdint>
#include <memory>
#include <vector>

class Level;

namespace game::ingame::objects {
class BaseObject;
}

// The path record of a walkable cell.
struct GridCell {
    std::int32_t x = 0;
    std::int32_t z = 0;
    std::int32_t index = 0;
    // Step costs from the player: 10 straight, 14 diagonal; -1 unreached.
    std::int32_t cost = -1;
    // Manhattan distance (cells) of the cell that reached this one.
    std::int32_t distance = 0;
    // The step towards the player (0-7), -1 none.
    std::int32_t direction = -1;
    bool closed = false;
    bool open = false;
};

class LevelGrid {
public:
    using BaseObject = game::ingame::objects::BaseObject;

    // Cells the search expands from the player (Manhattan); farther cells get a direction but
    // pass nothing on.
    static constexpr std::int32_t kSearchReach = 30;
    // Squared ground distance from the player within which a spawn point may spawn.
    static constexpr float kSpawnDistanceSquared = 400000.0f;

    // Arrays for width x height cells, not yet filled; sizes below 1 make an empty grid.
    LevelGrid(std::int32_t width, std::int32_t height, Level* level);
    ~LevelGrid();
    LevelGrid(const LevelGrid&) = delete;
    LevelGrid& operator=(const LevelGrid&) = delete;

    // Fresh records everywhere, then every non-enemy object of the level that blocks the grid
    // blocks its cells.
    void Build();
    // The object blocks its cells, which lose their records.
    void InsertObject(BaseObject* object);
    // Cells this object blocked are freed; a cell with neither blocker nor record gets a fresh
    // record. Nothing for null.
    void RemoveObject(BaseObject* object);
    // All nine cells round (x, z) inside the level, each free of enemies or held by this one;
    // false for a null object.
    bool IsAreaFree(std::int32_t x, std::int32_t z, const BaseObject* object) const;
    // The enemy of the nine cells round (x, z) that lie inside the level := value.
    void MarkArea(std::int32_t x, std::int32_t z, BaseObject* value);
    // The cells of the nine round (x, z) that `object` holds are freed; another enemy's stay.
    void ReleaseArea(std::int32_t x, std::int32_t z, const BaseObject* object);
    // The player is near (x, z) (world) and the path field reached its cell.
    bool CanSpawnAt(float x, float z) const;
    // Directions towards the player's cell, searched outward up to kSearchReach.
    void UpdatePathField();

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::int32_t CellCount() const { return cellCount_; }
    bool Contains(std::int32_t x, std::int32_t z) const {
        return x >= 0 && z >= 0 && x < width_ && z < height_;
    }
    // Null outside the level or for a blocked cell.
    const GridCell* Cell(std::int32_t x, std::int32_t z) const;
    BaseObject* Blocker(std::int32_t x, std::int32_t z) const;
    BaseObject* EnemyAt(std::int32_t x, std::int32_t z) const;

private:
    struct Rect {
        std::int32_t x0, z0, x1, z1;
    };
    Rect CellsOf(const BaseObject& object) const;
    void MakeRecord(std::int32_t index);
    void Block(std::int32_t index, BaseObject* object);

    std::vector<BaseObject*> enemyCells_;
    std::vector<BaseObject*> blockers_;
    std::vector<std::unique_ptr<GridCell>> cells_;
    std::int32_t cellCount_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    Level* level_ = nullptr;
    std::vector<GridCell*> openList_;
};
