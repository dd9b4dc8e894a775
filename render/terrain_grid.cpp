/*
 * Holds a grid of signed corner heights and per-cell ground flags, answers interpolated height
 * queries, and draws through TerrainChunk objects of 16 x 16 cells. Every writer sets dirty_.
 * Render rebuilds all chunks once while dirty, then tests each chunk's culling box against the
 * device frustum and draws the chunks that are visible. TerrainChunk::Build calls
 * WriteChunkVertices and WriteChunkIndices to fill its buffers. A module-level pointer records the
 * current terrain; Release clears it when it points here.
 */
#include "render/terrain_grid.h"

#include "render/frustum.h"
#include "render/render_device.h"
#include "render/terrain_chunk.h"

#include <cmath>

namespace renderengine::render {

namespace {

// Not owned; it only points at a grid owned elsewhere.
TerrainGrid* g_currentTerrain = nullptr;

} // namespace

TerrainGrid* GetCurrentTerrain() {
    return g_currentTerrain;
}
void SetCurrentTerrain(TerrainGrid* terrain) {
    g_currentTerrain = terrain;
}

TerrainGrid::TerrainGrid(RenderDevice* device) : device_(device) {}

TerrainGrid::~TerrainGrid() {
    Release();
}

bool TerrainGrid::Init(int cellsX, int cellsZ) {
    // Sizes are checked before anything is destroyed, so a refused size leaves the grid as it was.
    if (cellsX <= 0 || cellsZ <= 0 || cellsX > 0x7FFF || cellsZ > 0x7FFF) {
        return false;
    }
    DestroyChunks();
    cellsX_ = cellsX;
    cellsZ_ = cellsZ;
    // Corner grid example: 4 x 3 cells need 5 x 4 = 20 heights.
    heights_.assign(static_cast<std::size_t>(cellsX + 1) * static_cast<std::size_t>(cellsZ + 1), 0);
    cells_.assign(static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(cellsZ), 0);
    // Marks the grid dirty so that the first Render builds every chunk.
    dirty_ = true;
    // Always adds one chunk: 20 cells give 2 chunks, and 32 cells give 3, the last lying wholly
    // outside the grid.
    chunksX_ = cellsX / kTerrainChunkCells + 1;
    chunksZ_ = cellsZ / kTerrainChunkCells + 1;
    chunks_.resize(static_cast<std::size_t>(chunksX_) * static_cast<std::size_t>(chunksZ_));
    // Each chunk is allocated here and owned by the grid until DestroyChunks deletes it.
    for (TerrainChunk*& chunk : chunks_) {
        chunk = new TerrainChunk();
    }
    return true;
}

void TerrainGrid::Release() {
    heights_.clear();
    heights_.shrink_to_fit();
    cells_.clear();
    cells_.shrink_to_fit();
    DestroyChunks();
    cellsX_ = 0;
    cellsZ_ = 0;
    // Clears the current terrain only when it points at this grid.
    if (g_currentTerrain == this) {
        g_currentTerrain = nullptr;
    }
}

void TerrainGrid::DestroyChunks() {
    for (TerrainChunk* chunk : chunks_) {
        chunk->Release();
        delete chunk;
    }
    chunks_.clear();
    chunksX_ = 0;
    chunksZ_ = 0;
}

TerrainChunk* TerrainGrid::Chunk(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= chunks_.size()) {
        return nullptr;
    }
    return chunks_[static_cast<std::size_t>(index)];
}

int TerrainGrid::VertexHeight(int x, int z) const {
    // Corner coordinates run up to cellsX_ inclusive. With cellsX_ = 4, corner (2, 1) reads index
    // 5 * 1 + 2 = 7.
    if (x < 0 || x > cellsX_ || z < 0 || z > cellsZ_ || heights_.empty()) {
        return 0;
    }
    return heights_[static_cast<std::size_t>(cellsX_ + 1) * static_cast<std::size_t>(z) +
                    static_cast<std::size_t>(x)];
}

std::uint8_t TerrainGrid::CellFlag(int x, int z) const {
    // Cell coordinates stop at cellsX_ - 1, so chunk cells outside the grid read 0 and count as
    // having no ground.
    if (x < 0 || x >= cellsX_ || z < 0 || z >= cellsZ_) {
        return 0;
    }
    return cells_[static_cast<std::size_t>(cellsX_) * static_cast<std::size_t>(z) +
                  static_cast<std::size_t>(x)];
}

void TerrainGrid::SetHeight(int x, int z, std::int8_t height) {
    if (x < 0 || x > cellsX_ || z < 0 || z > cellsZ_ || heights_.empty()) {
        return;
    }
    heights_[static_cast<std::size_t>(cellsX_ + 1) * static_cast<std::size_t>(z) +
             static_cast<std::size_t>(x)] = height;
    dirty_ = true;
}

void TerrainGrid::SetCellFlag(int x, int z, std::uint8_t flag) {
    if (x < 0 || x >= cellsX_ || z < 0 || z >= cellsZ_) {
        return;
    }
    cells_[static_cast<std::size_t>(cellsX_) * static_cast<std::size_t>(z) + static_cast<std::size_t>(x)] =
        flag;
    dirty_ = true;
}

void TerrainGrid::SetCellSize(float sizeX, float sizeZ) {
    cellSizeX_ = sizeX;
    cellSizeZ_ = sizeZ;
}

void TerrainGrid::SetHeightScale(float scale) {
    heightScale_ = scale;
}

float TerrainGrid::HeightAt(float x, float z) const {
    if (heights_.empty() || !(cellSizeX_ > 0.0f) || !(cellSizeZ_ > 0.0f)) {
        return 0.0f;
    }
    // A point is clamped to [0, cells * size - 1]. The !(x > 0) test also sends NaN to 0. For
    // example, 10 cells of 32 give a maximum of 319.
    const float maxX = static_cast<float>(cellsX_) * cellSizeX_ - 1.0f;
    const float maxZ = static_cast<float>(cellsZ_) * cellSizeZ_ - 1.0f;
    if (!(x > 0.0f)) {
        x = 0.0f;
    } else if (x >= maxX) {
        x = maxX;
    }
    if (!(z > 0.0f)) {
        z = 0.0f;
    } else if (z >= maxZ) {
        z = maxZ;
    }
    if (x < 0.0f) {
        x = 0.0f; // a grid narrower than one world unit
    }
    if (z < 0.0f) {
        z = 0.0f;
    }
    // The cell index is clamped as well, so a point on the far edge uses the last cell.
    int ix = static_cast<int>(x / cellSizeX_);
    int iz = static_cast<int>(z / cellSizeZ_);
    ix = ix < 0 ? 0 : (ix > cellsX_ - 1 ? cellsX_ - 1 : ix);
    iz = iz < 0 ? 0 : (iz > cellsZ_ - 1 ? cellsZ_ - 1 : iz);
    // The offset inside the cell is counted in whole units: with a cell size of 32, x = 70 gives
    // ix = 2, rx = 6 and fx = 6 / 32 = 0.1875.
    const int unitsX = cellSizeX_ >= 1.0f ? static_cast<int>(cellSizeX_) : 1;
    const int unitsZ = cellSizeZ_ >= 1.0f ? static_cast<int>(cellSizeZ_) : 1;
    const int rx = static_cast<int>(x) % unitsX;
    const int rz = static_cast<int>(z) % unitsZ;
    const int h00 = VertexHeight(ix, iz);
    // Exactly on a corner, that corner's height is returned without blending.
    if (rx == 0 && rz == 0) {
        return static_cast<float>(h00) * heightScale_;
    }
    const int h10 = VertexHeight(ix + 1, iz);
    const int h01 = VertexHeight(ix, iz + 1);
    const int h11 = VertexHeight(ix + 1, iz + 1);
    const float fx = static_cast<float>(rx) / cellSizeX_;
    const float fz = static_cast<float>(rz) / cellSizeZ_;
    // Bilinear blend of the four corner heights, weighted by fx and fz.
    return heightScale_ *
           (static_cast<float>(h00) * (1.0f - fx) * (1.0f - fz) + static_cast<float>(h10) * fx * (1.0f - fz) +
            static_cast<float>(h01) * (1.0f - fx) * fz + static_cast<float>(h11) * fx * fz);
}

// The six slots of a cell start at (row * 16 + col) * 6. Heights outside the grid read 0, so cells
// beyond the edge come out flat.
void TerrainGrid::WriteChunkVertices(int cx, int cz, TerrainVertex* out) const {
    auto corner = [this](int x, int z, std::uint32_t colour, float u, float v) {
        return TerrainVertex{static_cast<float>(x) * cellSizeX_,
                             static_cast<float>(VertexHeight(x, z)) * heightScale_,
                             static_cast<float>(z) * cellSizeZ_,
                             colour,
                             u,
                             v};
    };
    for (int row = 0; row < kTerrainChunkCells; ++row) {
        for (int col = 0; col < kTerrainChunkCells; ++col) {
            const int x = cx * kTerrainChunkCells + col;
            const int z = cz * kTerrainChunkCells + row;
            const int h00 = VertexHeight(x, z);
            const int h10 = VertexHeight(x + 1, z);
            const int h01 = VertexHeight(x, z + 1);
            const int h11 = VertexHeight(x + 1, z + 1);
            // u counts from the chunk's own column, from 0 to 2. v counts from the absolute row: z
            // = 3 gives vNear 1.625 and vFar 1.5.
            const float uLeft = static_cast<float>(col) * 0.125f;
            const float uRight = static_cast<float>(col + 1) * 0.125f;
            const float vNear = static_cast<float>(16 - z) * 0.125f;
            const float vFar = static_cast<float>(15 - z) * 0.125f;
            TerrainVertex* v = out + (row * kTerrainChunkCells + col) * 6;
            if (h10 == h01) {
                // Split along the diagonal from (x, z) to (x+1, z+1).
                std::uint32_t colourA = kTerrainColourFlat;
                std::uint32_t colourB = kTerrainColourFlat;
                // Example: h00 = 0, h10 = h01 = 0, h11 = 1. Triangle A is dark because h11 != h10,
                // and triangle B is light because h00 == h01.
                if (h11 > h00) {
                    colourA = h11 != h10 ? kTerrainColourDark : kTerrainColourLight;
                    colourB = h00 != h01 ? kTerrainColourDark : kTerrainColourLight;
                } else if (h11 < h00) {
                    colourA = h11 != h10 ? kTerrainColourLight : kTerrainColourDark;
                    colourB = h00 != h01 ? kTerrainColourLight : kTerrainColourDark;
                }
                v[0] = corner(x, z, colourA, uLeft, vNear);
                v[1] = corner(x + 1, z, colourA, uRight, vNear);
                v[2] = corner(x + 1, z + 1, colourA, uRight, vFar);
                v[3] = corner(x + 1, z + 1, colourB, uRight, vFar);
                v[4] = corner(x, z + 1, colourB, uLeft, vFar);
                v[5] = corner(x, z, colourB, uLeft, vNear);
            } else {
                // Split along the other diagonal, from (x+1, z) to (x, z+1).
                const std::uint32_t colour = h01 > h10 ? kTerrainColourDark : kTerrainColourLight;
                v[0] = corner(x, z, colour, uLeft, vNear);
                v[1] = corner(x + 1, z, colour, uRight, vNear);
                v[2] = corner(x, z + 1, colour, uLeft, vFar);
                v[3] = corner(x + 1, z, colour, uRight, vNear);
                v[4] = corner(x + 1, z + 1, colour, uRight, vFar);
                v[5] = corner(x, z + 1, colour, uLeft, vFar);
            }
        }
    }
}

// Each ground cell indexes its own six vertex slots, so a changed flag needs no vertex rewrite. A
// full chunk gives 256 * 2 = 512 triangles and 1536 indices.
std::uint32_t TerrainGrid::WriteChunkIndices(int cx, int cz, std::uint16_t* out) const {
    std::uint32_t triangles = 0;
    for (int row = 0; row < kTerrainChunkCells; ++row) {
        for (int col = 0; col < kTerrainChunkCells; ++col) {
            const int x = cx * kTerrainChunkCells + col;
            const int z = cz * kTerrainChunkCells + row;
            if (CellFlag(x, z) == 0) {
                continue;
            }
            const int base = (row * kTerrainChunkCells + col) * 6;
            for (int k = 0; k < 6; ++k) {
                *out++ = static_cast<std::uint16_t>(base + k);
            }
            triangles += 2;
        }
    }
    return triangles;
}

void TerrainGrid::SetChunkTexture(int index, const core::Guid& guid) {
    if (TerrainChunk* chunk = Chunk(index)) {
        chunk->SetTexture(device_, guid);
    }
}

void TerrainGrid::RebuildChunks() {
    // Chunk (cx, cz) sits at index chunksX_ * cz + cx, the same order that SetChunkTexture uses.
    IDirect3DDevice9* d3d = device_->GetD3DDevice();
    for (int cx = 0; cx < chunksX_; ++cx) {
        for (int cz = 0; cz < chunksZ_; ++cz) {
            chunks_[static_cast<std::size_t>(chunksX_ * cz + cx)]->Build(*this, cx, cz, d3d);
        }
    }
}

void TerrainGrid::Render() {
    if (device_ == nullptr || chunks_.empty()) {
        return;
    }
    // dirty_ is cleared before the rebuild, so a build that fails is not retried until the grid is
    // written again.
    if (dirty_) {
        dirty_ = false;
        RebuildChunks();
    }
    const Frustum& frustum = device_->GetFrustum();
    for (int cx = 0; cx < chunksX_; ++cx) {
        for (int cz = 0; cz < chunksZ_; ++cz) {
            float low[3];
            float high[3];
            ChunkBox(cx, cz, low, high);
            Vec3 corners[8];
            // Bits 0, 1 and 2 of i choose high x, y and z; for example, i = 5 gives high x, low y
            // and high z.
            for (int i = 0; i < 8; ++i) {
                corners[i] = {(i & 1) != 0 ? high[0] : low[0], (i & 2) != 0 ? high[1] : low[1],
                              (i & 4) != 0 ? high[2] : low[2]};
            }
            if (!BoxOutsideFrustum(frustum.planes, corners)) {
                chunks_[static_cast<std::size_t>(chunksX_ * cz + cx)]->Draw(*device_);
            }
        }
    }
}

void TerrainGrid::ChunkBox(int cx, int cz, float minCorner[3], float maxCorner[3]) const {
    // Covers every signed byte height times the scale. A scale of 13.07 gives -1672.96 to 1672.96,
    // and the min/max choice still orders the two for a negative scale.
    const float low = -128.0f * heightScale_;
    const float high = 128.0f * heightScale_;
    minCorner[0] = static_cast<float>(cx * kTerrainChunkCells) * cellSizeX_;
    minCorner[1] = low < high ? low : high;
    minCorner[2] = static_cast<float>(cz * kTerrainChunkCells) * cellSizeZ_;
    // Each chunk spans 16 cells; at a cell size of 32 that is 512 units.
    maxCorner[0] = minCorner[0] + static_cast<float>(kTerrainChunkCells) * cellSizeX_;
    maxCorner[1] = low < high ? high : low;
    maxCorner[2] = minCorner[2] + static_cast<float>(kTerrainChunkCells) * cellSizeZ_;
}

} // namespace renderengine::render
