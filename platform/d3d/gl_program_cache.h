#pragma once
// Shader programs for the fixed-function states in use. A key holds only what changes the
// generated code (stage operations and arguments, which stages sample a texture, the alpha test,
// pre-transformed vertices, the texture transform); each key's program is generated, compiled and
// linked once and kept for the device's life, so no fragment branches on state the key settles.

#include "platform/d3d/device_base.h"
#include "platform/d3d/gl_api.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace platform::d3d {

struct FixedFunctionKey {
    struct Stage {
        std::uint8_t colorOp = 0, colorArg1 = 0, colorArg2 = 0;
        std::uint8_t alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
        std::uint8_t textured = 0; // samples its texture (bound and read by an argument)
        std::uint8_t centred = 0;  // pre-transformed and filtered: sampled at the exact pixel centre
    };
    Stage stages[2];
    std::uint8_t pretransformed = 0;
    std::uint8_t textureTransform = 0;
    std::uint8_t alphaFunc = 0;    // 0: no alpha test, else the D3DCMP function
    std::uint8_t diffuseWhite = 0; // every vertex's diffuse colour is opaque white: read as a constant

    bool operator==(const FixedFunctionKey& other) const;
    bool UsesTextureFactor() const;
    bool UsesDiffuse() const;
};

// What a draw adds to the device state for its key.
struct DrawTraits {
    bool pretransformed = false;
    bool diffuseWhite = false;       // every vertex has opaque white diffuse (or none)
    bool bound[2] = {false, false};  // stages 0 and 1 have a texture
    bool linear[2] = {false, false}; // and filter it linearly
};

FixedFunctionKey MakeFixedFunctionKey(const DeviceState& state, const DrawTraits& traits);

// The shader sources of a key.
std::string VertexShaderSource(const FixedFunctionKey& key);
std::string FragmentShaderSource(const FixedFunctionKey& key);

// A linked program with its uniform locations and the serial numbers of the uniform values it was
// last given (0: none yet).
struct GlProgram {
    GLuint name = 0;
    GLint wvp = -1, pixelShift = -1, viewport = -1, texMatrix0 = -1, textureFactor = -1, alphaRef = -1;
    std::uint64_t transformSerial = 0, viewportSerial = 0, texMatrixSerial = 0, renderSerial = 0;
};

class GlStateCache;

class GlProgramCache {
public:
    GlProgramCache() = default;
    ~GlProgramCache();
    GlProgramCache(const GlProgramCache&) = delete;
    GlProgramCache& operator=(const GlProgramCache&) = delete;

    // The program of the key, made on first use (which makes it GL's current program); null when
    // it does not compile.
    GlProgram* Get(const FixedFunctionKey& key, GlStateCache& gl);
    std::size_t Size() const { return programs_.size(); }
    // Deletes every program (the GL context must be current).
    void Clear();

private:
    struct KeyHash {
        std::size_t operator()(const FixedFunctionKey& key) const;
    };
    std::unordered_map<FixedFunctionKey, std::unique_ptr<GlProgram>, KeyHash> programs_;
    FixedFunctionKey lastKey_;
    GlProgram* last_ = nullptr;
};

// Compiles one shader; 0 (and the log on stderr) when it does not compile.
GLuint CompileShader(GLenum kind, const char* source);

} // namespace platform::d3d
