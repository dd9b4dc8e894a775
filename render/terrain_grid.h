#pragma once
// The ground of a level: a regular grid of square cells whose corners carry signed byte heights.
// It answers height queries for everything that stands on the ground and draws itself as
// vertex-coloured, textured triangles in chunks of 16 x 16 cells. Slopes are shaded by a fixed
// colour rule instead of lighting.

#include "core/guid.h"

#include <cstdint>
#include <vector>

namespace renderengine::render {

class RenderDevice;
class TerrainChunk;

constexpr int kTerrainChunkCells = 16; // cells along each side of a chunk
constexpr int kTerrainChunkVertices = kTerrainChunkCells * kTerrainChunkCells * 6; // six per cell
constexpr std::uint32_t kTerrainFvf = 0x142;                                       // XYZ | DIFFUSE | TEX1

constexpr std::uint32_t kTerrainColourFlat = 0xFFDFDFDF;
constexpr std::uint32_t kTerrainColourDark = 0xFFBFBFBF;
constexpr std::uint32_t kTerrainColourLight = 0xFFFFFFFF;

struct TerrainVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(TerrainVertex) == 24);

class TerrainGrid {
public:
    explicit TerrainGrid(RenderDevice* device);
    ~TerrainGrid();
    TerrainGrid(const TerrainGrid&) = delete;
    TerrainGrid& operator=(const TerrainGrid&) = delete;

    // Sizes the grid: heights and cell flags all 0, new chunk records without buffers. Refuses
    // sizes of 0 or below (returns false, the grid is left as it was). The chunks of a previous
    // size are released.
    bool Init(int cellsX, int cellsZ);
    // Frees heights, cell flags and chunks, and stops being the current terrain.
    void Release();

    // Ground height at a world point; points outside the grid are clamped to it.
    float HeightAt(float x, float z) const;

    // Writers used by the level loader; each marks the grid for a rebuild. Out-of-grid writes are ignored.
    void SetHeight(int x, int z, std::int8_t height);
    void SetCellFlag(int x, int z, std::uint8_t flag);
    void SetCellSize(float sizeX, float sizeZ);
    void SetHeightScale(float scale);

    // Gives chunk number index (chunksX * cz + cx) its ground texture; out-of-range indices are ignored.
    void SetChunkTexture(int index, const core::Guid& guid);

    // Rebuilds the chunks when the grid changed, then draws every chunk the camera can see.
    void Render();

    // Fills the 1,536 vertices of chunk (cx, cz): six per cell, cells outside the grid included.
    void WriteChunkVertices(int cx, int cz, TerrainVertex* out) const;
    // Fills the indices of the chunk's ground cells; returns the number of triangles.
    std::uint32_t WriteChunkIndices(int cx, int cz, std::uint16_t* out) const;

    // Height step of a grid vertex; 0 outside the grid.
    int VertexHeight(int x, int z) const;
    std::uint8_t CellFlag(int x, int z) const;

    int CellsX() const { return cellsX_; }
    int CellsZ() const { return cellsZ_; }
    int ChunksX() const { return chunksX_; }
    int ChunksZ() const { return chunksZ_; }
    std::uint32_t ChunkCount() const { return static_cast<std::uint32_t>(chunks_.size()); }
    TerrainChunk* Chunk(int index) const;
    float CellSizeX() const { return cellSizeX_; }
    float CellSizeZ() const { return cellSizeZ_; }
    float HeightScale() const { return heightScale_; }
    bool IsDirty() const { return dirty_; }
    RenderDevice* Device() const { return device_; }

    // The culling box of chunk (cx, cz): the chunk's cells over every height a vertex can take.
    void ChunkBox(int cx, int cz, float minCorner[3], float maxCorner[3]) const;

private:
    void RebuildChunks();
    void DestroyChunks();

    int cellsX_ = 0;
    int cellsZ_ = 0;
    std::vector<std::int8_t> heights_; // (cellsX+1) x (cellsZ+1), index (cellsX+1)*z + x
    std::vector<std::uint8_t> cells_;  // cellsX x cellsZ, index cellsX*z + x; 0 = no ground
    float cellSizeX_ = 32.0f;
    float heightScale_ = 13.07f;
    float cellSizeZ_ = 32.0f;
    bool dirty_ = false;
    int chunksX_ = 0;
    int chunksZ_ = 0;
    std::vector<TerrainChunk*> chunks_; // index chunksX*cz + cx
    RenderDevice* device_ = nullptr;
};

// The ground of the level being played: set by the level when it makes its terrain, cleared by
// TerrainGrid::Release. Null while there is none.
TerrainGrid* GetCurrentTerrain();
void SetCurrentTerrain(TerrainGrid* terrain);

} // namespace renderengine::render
