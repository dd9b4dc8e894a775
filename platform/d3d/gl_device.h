#pragma once
// The OpenGL 3.3 core backend. The back buffer is a framebuffer object of the back-buffer size
// that Present copies to the window: stretched over it in a window, scaled to fit with its aspect
// kept and centred in full screen (platform/win/full_screen.h).
//
// Work per draw is kept to what changed: setters raise state groups (device_base.h), a draw applies
// only the raised groups, and the GL state cache passes on only the values GL does not have yet.
// The fixed-function states in use select a generated shader program (gl_program_cache.h).
// Vertex and index buffers live in GL buffer objects, written when they are unlocked; user-pointer
// draws are appended to two streaming buffer objects without waiting for the GPU. Textures are
// uploaded when first drawn after a change: DXT1/3/5 compressed where the driver offers S3TC,
// A8R8G8B8 and X8R8G8B8 as they are, other formats decoded. When GL holds an exact copy, the
// texture drops its own bytes and gets them back from GL when it is locked.
//
// Direct3D conventions reproduced here: row-vector matrices (uploaded as they are, so the shader
// multiplies matrix * vector), clip depth 0..1 (mapped to -1..1), pixel centres on integer
// coordinates (vertices are moved by just under half a pixel, so an edge on a pixel centre
// covers it on the top and left edges only; filtered textures of pre-transformed vertices are read
// at the exact pixel centres), texture rows top first, opaque white for vertices without colour.

#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/device_base.h"
#include "platform/d3d/gl_api.h"
#include "platform/d3d/gl_program_cache.h"
#include "platform/d3d/gl_state_cache.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct SDL_Window;

namespace platform::d3d {

class TextureObject;

// A buffer object that data is appended to without waiting for draws that read what came before;
// it is orphaned and restarted when full.
struct GlStreamBuffer {
    GLenum target = GL_ARRAY_BUFFER;
    GLuint name = 0;
    GLsizeiptr size = 0;
    GLsizeiptr cursor = 0;

    void Create(GlStateCache& gl, GLenum bindingTarget, GLsizeiptr bytes);
    // Appends the bytes at a multiple of align and returns their offset in the buffer.
    GLsizeiptr Append(GlStateCache& gl, const void* data, GLsizeiptr bytes, GLsizeiptr align);
};

class GlDevice final : public DeviceBase {
public:
    GlDevice(Direct3DObject* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
             const D3DPRESENT_PARAMETERS& params);
    bool Init();

    bool ReadBack(std::vector<std::uint32_t>& pixels, UINT& width, UINT& height) override;
    void TextureChanged(Resource*) override { changed_ |= kTextureGroup; }
    void TextureDestroyed(Resource* resource) override;
    void RestoreTextureBytes(TextureObject& texture) override;
    void BufferWritten(BufferMemory& memory) override;
    void BufferDestroyed(BufferMemory& memory) override;
    GlDeviceStats Stats() const;

    // For the plain OpenGL yardstick: binds the back buffer for drawing by other code, which may
    // change any GL state (everything is applied again at the next draw).
    void Bind();
    void PresentNow() { DoPresent(); }

protected:
    ~GlDevice() override;
    HRESULT DoClear(DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT DoPresent() override;
    HRESULT DoReset(const D3DPRESENT_PARAMETERS& params) override;
    HRESULT DoDraw(const DrawCall& call) override;

private:
    // What the vertex attributes point at.
    struct AttributeSource {
        GLuint buffer = 0;
        GLintptr offset = 0;
        UINT stride = 0;
        DWORD fvf = 0xFFFFFFFFu;
        bool operator==(const AttributeSource& o) const {
            return buffer == o.buffer && offset == o.offset && stride == o.stride && fvf == o.fvf;
        }
    };

    void MakeCurrent();
    void ApplyPresentParameters();
    // Where Present puts the back buffer in the window's drawable (rows from the top): all of it in
    // a window, scaled to fit and centred in full screen, with black bars around.
    RECT PresentArea(int drawableWidth, int drawableHeight) const;
    bool CreateBackBuffer();
    void DeleteBackBuffer();
    void ApplyChangedState();
    void ApplyRenderStates();
    void ApplyViewport();
    void BindTextures();
    void SetUniforms(GlProgram& program);
    void Upload(TextureObject& texture, int unit);
    GLuint Sampler(const DWORD* samplerStates, bool mipmapped);
    void EnsureBuffer(BufferMemory& memory);
    void PointAttributes(const AttributeSource& source);
    void ForgetAttributes() { attributes_ = AttributeSource{}; }
    GLenum CompressedFormat(D3DFORMAT format) const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool ownsWindow_ = false;
    bool s3tc_ = false;
    GLuint vao_ = 0;
    GLuint fbo_ = 0;
    GLuint renderbuffers_[2] = {0, 0};
    // The back buffer holds nothing but solidColour_ since a whole-target clear (no draw since).
    bool solidBackBuffer_ = false;
    D3DCOLOR solidColour_ = 0;
    GlStateCache gl_;
    GlProgramCache programs_;
    GlProgram* program_ = nullptr;
    GlStreamBuffer vertices_;
    GlStreamBuffer indices_;
    AttributeSource attributes_;
    std::unordered_map<std::uint64_t, GLuint> samplers_;
    bool diffuseWhite_ = false;
    // The stencil buffer holds stencilValue_ everywhere (while known).
    bool stencilKnown_ = false;
    DWORD stencilValue_ = 0;
    bool hasTexture_[2] = {false, false};
    bool linear_[2] = {false, false};
    // Uniform values and the serial numbers that tell programs when to take them again.
    float wvp_[16] = {};
    float viewport_[4] = {}, pixelShift_[2] = {};
    std::uint64_t transformSerial_ = 1, viewportSerial_ = 1, texMatrixSerial_ = 1, renderSerial_ = 1;
    std::uint64_t bufferUploads_ = 0, textureUploads_ = 0, compressedUploads_ = 0, draws_ = 0;
};

} // namespace platform::d3d
