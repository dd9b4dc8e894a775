/*
 * Keeps a per-cell picture of a level. For each cell it records the non-enemy object that blocks
 * it, the enemy that has claimed a 3 x 3 area covering it, and, for each unblocked cell, a
 * GridCell record that holds the path field. Build recreates every record and blocks the cells
 * under the level's blocking objects, and InsertObject and RemoveObject change the blocking of one
 * object at a time. UpdatePathField searches outward from the player's cell and leaves in each
 * reached cell the direction of the step that reached it. CanSpawnAt reads that field. Blocked
 * cells have no record, so the search never enters them.
 */
#include "game/level_grid.h"

#include "game/level.h"
#include "game/objects/base_object.h"
#include "game/objects/player.h"
#include "game/saturating.h"

#include <algorithm>
#include <cstdlib>

namespace {

using game::ingame::objects::BaseObject;

// A row offset, a column offset and the step cost: 10 for a straight step and 14 for a diagonal
// one, about 10 times the square root of 2.
struct Neighbour {
    std::int32_t step; // in units of width
    std::int32_t dx;
    std::int32_t cost;
};

// Index offsets of the eight neighbours in direction order, as (rows, columns): the direction
// stored in the neighbour points back to the cell that reached it.
constexpr Neighbour kNeighbours[8] = {{-1, 0, 10}, {-1, -1, 14}, {0, -1, 10}, {1, -1, 14},
                                      {1, 0, 10},  {1, 1, 14},   {0, 1, 10},  {-1, 1, 14}};

// distance holds the Manhattan distance from the player's cell of the cell that reached this one,
// not of this cell itself.
std::int32_t SortKey(const GridCell* cell) {
    return cell->cost + cell->distance;
}

// A stable sort by cost + distance. Between two steps of the search the list is nearly sorted (its
// last entry moved to the front, a few entries appended or lowered), which an insertion sort puts
// in order in about one pass; the order it leaves is that of any stable sort.
void SortOpenList(std::vector<GridCell*>& list) {
    for (std::size_t i = 1; i < list.size(); ++i) {
        GridCell* cell = list[i];
        const std::int32_t key = SortKey(cell);
        std::size_t j = i;
        while (j > 0 && SortKey(list[j - 1]) > key) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = cell;
    }
}

// Cells are 32 world units wide: 100.0 gives 3.125, which truncates to cell 3.
std::int32_t CellOf(float coordinate) {
    return core::TruncateToInt(coordinate * 0.03125f);
}

} // namespace

// A width or height that is not positive leaves the size members at their initial values.
LevelGrid::LevelGrid(std::int32_t width, std::int32_t height, Level* level) : level_(level) {
    if (width > 0 && height > 0) {
        width_ = width;
        height_ = height;
        cellCount_ = width * height;
    }
    // Records stay empty until Build. Reserving the open list for every cell lets UpdatePathField
    // push without reallocating, since it never lets the list grow past cellCount_.
    const auto count = static_cast<std::size_t>(cellCount_);
    enemyCells_.assign(count, nullptr);
    blockers_.assign(count, nullptr);
    cells_.resize(count);
    openList_.reserve(count);
}

LevelGrid::~LevelGrid() = default;

// Row-major layout: with width 10, index 23 is x 3, z 2. A new record replaces any old one and
// drops its path state.
void LevelGrid::MakeRecord(std::int32_t index) {
    auto cell = std::make_unique<GridCell>();
    cell->x = index % width_;
    cell->z = index / width_;
    cell->index = index;
    cells_[static_cast<std::size_t>(index)] = std::move(cell);
}

// Dropping the record is what keeps the path search out of the cell.
void LevelGrid::Block(std::int32_t index, BaseObject* object) {
    blockers_[static_cast<std::size_t>(index)] = object;
    cells_[static_cast<std::size_t>(index)].reset();
}

// Adds one cell of margin on every side of the object's tiles and clips to the grid. An object
// wholly outside gives an empty range: tile min x 2000 on width 100 gives x0 1999 and x1 99, so
// callers loop zero times.
LevelGrid::Rect LevelGrid::CellsOf(const BaseObject& object) const {
    // Objects far out (their size or place from data numbers) have tiles at the ends of int32.
    Rect r{SaturatingAdd(object.GetTileMinX(), -1), SaturatingAdd(object.GetTileMinZ(), -1),
           SaturatingAdd(object.GetTileMaxX(), 1), SaturatingAdd(object.GetTileMaxZ(), 1)};
    r.x0 = std::max(r.x0, 0);
    r.z0 = std::max(r.z0, 0);
    r.x1 = std::min(r.x1, width_ - 1);
    r.z1 = std::min(r.z1, height_ - 1);
    return r;
}

// Wipes every enemy claim and blocker and recreates every record. Without a level it stops there.
// Enemies are never blocked here; they claim cells through MarkArea instead.
void LevelGrid::Build() {
    for (std::int32_t i = 0; i < cellCount_; ++i) {
        enemyCells_[static_cast<std::size_t>(i)] = nullptr;
        blockers_[static_cast<std::size_t>(i)] = nullptr;
        MakeRecord(i);
    }
    if (level_ == nullptr) {
        return;
    }
    for (BaseObject* object : level_->objects) {
        if (object != nullptr && object->GetKind() != game::ingame::objects::kKindEnemy &&
            object->IsBlockingGrid()) {
            InsertObject(object);
        }
    }
}

// Where objects overlap, a cell keeps the last inserted object as its blocker.
void LevelGrid::InsertObject(BaseObject* object) {
    if (object == nullptr) {
        return;
    }
    const Rect r = CellsOf(*object);
    for (std::int32_t z = r.z0; z <= r.z1; ++z) {
        for (std::int32_t x = r.x0; x <= r.x1; ++x) {
            Block(width_ * z + x, object);
        }
    }
}

// Only cells this object still holds are cleared. A record is recreated only where the cell ends
// with no blocker and no record, so a cell held by another object stays blocked.
void LevelGrid::RemoveObject(BaseObject* object) {
    if (object == nullptr) {
        return;
    }
    const Rect r = CellsOf(*object);
    for (std::int32_t z = r.z0; z <= r.z1; ++z) {
        for (std::int32_t x = r.x0; x <= r.x1; ++x) {
            const std::int32_t index = width_ * z + x;
            const auto at = static_cast<std::size_t>(index);
            if (blockers_[at] == object) {
                blockers_[at] = nullptr;
            }
            if (blockers_[at] == nullptr && !cells_[at]) {
                MakeRecord(index);
            }
        }
    }
}

// Every cell of the 3 x 3 area around (x, z) must lie in the grid and be unclaimed or claimed by
// `object`. A cell on the grid's edge is therefore never free, and a null object always gets
// false.
bool LevelGrid::IsAreaFree(std::int32_t x, std::int32_t z, const BaseObject* object) const {
    if (object == nullptr) {
        return false;
    }
    for (std::int32_t dz = -1; dz <= 1; ++dz) {
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            if (!Contains(x + dx, z + dz)) {
                return false;
            }
            const BaseObject* holder = enemyCells_[static_cast<std::size_t>(width_ * (z + dz) + x + dx)];
            if (holder != nullptr && holder != object) {
                return false;
            }
        }
    }
    return true;
}

// The current holder is not checked, so this overwrites other enemies' claims, and passing null
// clears the area whoever held it. Cells outside the grid are skipped.
void LevelGrid::MarkArea(std::int32_t x, std::int32_t z, BaseObject* value) {
    for (std::int32_t dz = -1; dz <= 1; ++dz) {
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            if (Contains(x + dx, z + dz)) {
                enemyCells_[static_cast<std::size_t>(width_ * (z + dz) + x + dx)] = value;
            }
        }
    }
}

// Unlike MarkArea with null, this clears only the cells `object` still holds and keeps claims
// another enemy has made since.
void LevelGrid::ReleaseArea(std::int32_t x, std::int32_t z, const BaseObject* object) {
    for (std::int32_t dz = -1; dz <= 1; ++dz) {
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            if (Contains(x + dx, z + dz)) {
                BaseObject*& holder = enemyCells_[static_cast<std::size_t>(width_ * (z + dz) + x + dx)];
                if (holder == object) {
                    holder = nullptr;
                }
            }
        }
    }
}

bool LevelGrid::CanSpawnAt(float x, float z) const {
    if (level_ == nullptr || level_->player == nullptr) {
        return false;
    }
    const auto& p = level_->player->position;
    const float dx = p.x - x;
    const float dz = p.z - z;
    // Written as !(a < b) so that a NaN distance is refused too. The squared distance must be
    // strictly below kSpawnDistanceSquared.
    if (!(dx * dx + dz * dz < kSpawnDistanceSquared)) {
        return false;
    }
    // Relies on the last UpdatePathField: only cells it reached have a direction. The player's own
    // cell keeps -1, so it is never a spawn cell.
    const GridCell* cell = Cell(CellOf(x), CellOf(z));
    return cell != nullptr && cell->direction >= 0;
}

const GridCell* LevelGrid::Cell(std::int32_t x, std::int32_t z) const {
    return Contains(x, z) ? cells_[static_cast<std::size_t>(width_ * z + x)].get() : nullptr;
}

BaseObject* LevelGrid::Blocker(std::int32_t x, std::int32_t z) const {
    return Contains(x, z) ? blockers_[static_cast<std::size_t>(width_ * z + x)] : nullptr;
}

BaseObject* LevelGrid::EnemyAt(std::int32_t x, std::int32_t z) const {
    return Contains(x, z) ? enemyCells_[static_cast<std::size_t>(width_ * z + x)] : nullptr;
}

// A best-first search from the player's cell over the existing records, taking the open cell with
// the lowest cost + distance at each step. Cells at Manhattan distance kSearchReach or more are
// closed without their neighbours being looked at, which bounds the field.
void LevelGrid::UpdatePathField() {
    if (level_ == nullptr || level_->player == nullptr) {
        return;
    }
    const std::int32_t px = CellOf(level_->player->position.x);
    const std::int32_t pz = CellOf(level_->player->position.z);
    // A player outside the grid leaves the previous field as it was, because the reset below has
    // not run yet.
    if (!Contains(px, pz)) {
        return;
    }
    for (auto& cell : cells_) {
        if (cell) {
            cell->open = false;
            cell->closed = false;
            cell->cost = -1;
            cell->direction = -1;
        }
    }
    openList_.clear();
    GridCell* start = cells_[static_cast<std::size_t>(width_ * pz + px)].get();
    // A player standing on a blocked cell leaves every record reset, so CanSpawnAt refuses
    // everywhere until the next update.
    if (start == nullptr) {
        return;
    }
    start->cost = 0;
    start->distance = 0;
    start->open = true;
    openList_.push_back(start);
    const auto capacity = static_cast<std::size_t>(cellCount_);
    while (!openList_.empty()) {
        // Removes the front by moving the last entry into its place. The sort at the end of the
        // step restores the order.
        GridCell* cell = openList_.front();
        openList_.front() = openList_.back();
        openList_.pop_back();
        const std::int32_t d = std::abs(cell->z - pz) + std::abs(cell->x - px);
        cell->open = false;
        cell->closed = true;
        if (d < kSearchReach) {
            for (std::int32_t direction = 0; direction < 8; ++direction) {
                const Neighbour& n = kNeighbours[direction];
                // Neighbours stop at the row ends: a cell on the left or right edge does not reach
                // the far edge of the neighbouring row.
                const std::int32_t nx = cell->x + n.dx;
                const std::int32_t index = cell->index + n.step * width_ + n.dx;
                // The nx test stops a step from wrapping to the other end of a row, and the index
                // test keeps it within the rows.
                if (nx < 0 || nx >= width_ || index < 0 || index >= cellCount_) {
                    continue;
                }
                GridCell* next = cells_[static_cast<std::size_t>(index)].get();
                if (next == nullptr || next->closed) {
                    continue;
                }
                const std::int32_t c = cell->cost + n.cost;
                const BaseObject* blocker = blockers_[static_cast<std::size_t>(index)];
                // Closed so that no later step opens this cell.
                if (blocker != nullptr && blocker->IsBlockingGrid()) {
                    next->closed = true;
                    continue;
                }
                // A newly reached cell takes the step cost and the current cell's distance. An
                // open cell is re-parented only when reached from a cell nearer the player, not
                // when the new cost is lower: a cell opened from distance 3 and then reached from
                // distance 2 takes the new direction and cost.
                if (!next->open) {
                    next->cost = c;
                    next->direction = direction;
                    next->distance = d;
                    next->open = true;
                    // Keeps the list within its reserved size.
                    if (openList_.size() < capacity) {
                        openList_.push_back(next);
                    }
                } else if (d < next->distance) {
                    next->cost = c;
                    next->direction = direction;
                    next->distance = d;
                    const bool listed =
                        std::find(openList_.rbegin(), openList_.rend(), next) != openList_.rend();
                    if (!listed && openList_.size() < capacity) {
                        openList_.push_back(next);
                    }
                }
            }
        }
        // The sort is stable, so cells with equal cost + distance keep their list order.
        SortOpenList(openList_);
    }
}
