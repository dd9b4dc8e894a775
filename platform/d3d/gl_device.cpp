/*
 * Implements a Direct3D 9 style device on an OpenGL 3.3 core context made through SDL, drawing
 * into an offscreen back buffer that Present copies to the window, scaled or letterboxed. Draws
 * arrive in DoDraw, which first turns the state groups flagged in changed_ into GL state: render
 * states, viewport, transform, textures and samplers, and then a fixed-function program taken from
 * a cache by a key built from that state. Vertex and index data come from GL copies of the
 * device's buffers or, for user-pointer draws, are appended to two shared stream buffers. Bindings
 * and fixed-function switches go through the cache gl_, which is invalidated whenever the code
 * sets such state directly.
 */
#include "platform/d3d/gl_device.h"

#include "platform/d3d/direct3d_object.h"
#include "platform/d3d/pixel_format.h"
#include "platform/d3d/resources.h"
#include "platform/win/full_screen.h"
#include "platform/win/letterbox.h"
#include "platform/win/sdl_window.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace platform::d3d {

namespace {

// Default mapping from a native window handle to its SDL window; SetWindowResolver replaces it and
// falls back to this one when given null.
SDL_Window* DefaultResolver(HWND window) {
    return platform::SdlWindowOf(window);
}

// Shared by every device in the process; Init reads it once to find the SDL window to draw in.
WindowResolver g_resolver = DefaultResolver;
// Read only in Init, so changing it affects devices made afterwards, not existing ones.
bool g_allowCompressed = true;

// Maps a D3DCMP_* comparison to a GL depth function; D3DCMP_ALWAYS and any value outside the seven
// listed give GL_ALWAYS.
GLenum GlCompare(DWORD func) {
    switch (func) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// Maps one D3DBLEND_* factor to a GL factor, with GL_ONE for anything unknown; ApplyRenderStates
// supplies the destination half of value 12 itself.
GLenum GlBlend(DWORD blend) {
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
    case 12: // both source alpha
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
    case 13: // both inverse source alpha
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

// D3DBLENDOP_ADD and any unrecognised operation become GL_FUNC_ADD.
GLenum GlBlendOp(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// D3DTADDRESS_WRAP and any mode not listed become GL_REPEAT.
GLenum GlAddress(DWORD mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// D3DPT_TRIANGLELIST and any unlisted type draw as GL_TRIANGLES; DoDraw passes vertex or index
// counts with it, not primitive counts.
GLenum GlMode(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// Row-by-column product r = a × b of 4×4 matrices; r must be a separate matrix from a and b, since
// each element is written while a and b are still being read.
void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX& r) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
}

// Walks the indexed extension list, the form GL 3.3 core offers; it needs a current context, so
// Init calls it only after making the context current.
bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (ext && std::strcmp(ext, name) == 0) {
            return true;
        }
    }
    return false;
}

// Whether every vertex of the draw is opaque white: no diffuse colour at all, or a user-pointer draw
// whose colours are all 0xFFFFFFFF (buffers are not read for it).
bool DiffuseWhite(const DrawCall& call, DWORD fvf) {
    if ((fvf & D3DFVF_DIFFUSE) == 0) {
        return true;
    }
    if (call.vertexBuffer) {
        return false;
    }
    // Diffuse follows the position, then the optional normal (three floats) and point size (one
    // float); the position size comes from FvfSize.
    UINT offset = FvfSize(fvf & D3DFVF_POSITION_MASK);
    offset += (fvf & D3DFVF_NORMAL) ? 12 : 0;
    offset += (fvf & D3DFVF_PSIZE) ? 4 : 0;
    // A stride too short to reach the colour gives false, so the loop below never reads past a
    // vertex.
    if (offset + 4 > call.stride) {
        return false;
    }
    const std::uint8_t* p = call.vertexData + offset;
    // Reads one unaligned 32-bit colour per vertex; a vertexCount of zero skips the loop and
    // counts as white.
    for (UINT i = 0; i < call.vertexCount; ++i, p += call.stride) {
        std::uint32_t colour;
        std::memcpy(&colour, p, 4);
        if (colour != 0xFFFFFFFFu) {
            return false;
        }
    }
    return true;
}

// GL keeps an exact copy of textures of these formats: the texture's own bytes may go.
bool KeptExactly(D3DFORMAT format, bool compressed) {
    // Compressed blocks and 8888 texels reach GL byte for byte; other formats are decoded first,
    // so GL's copy could not give the original bytes back.
    return compressed || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

} // namespace

// Allocates the whole ring once as stream storage; Init binds vao_ before making the index stream,
// so the element binding it sets lands in that vertex array.
void GlStreamBuffer::Create(GlStateCache& gl, GLenum bindingTarget, GLsizeiptr bytes) {
    target = bindingTarget;
    size = bytes;
    glGenBuffers(1, &name);
    gl.BindBuffer(target, name);
    glBufferData(target, size, nullptr, GL_STREAM_DRAW);
}

// Copies the bytes to the next aligned free offset and returns that offset; when they don't fit,
// the storage is replaced and writing restarts at zero.
GLsizeiptr GlStreamBuffer::Append(GlStateCache& gl, const void* data, GLsizeiptr bytes, GLsizeiptr align) {
    gl.BindBuffer(target, name);
    // Rounds cursor up to a multiple of align: with align 24 and cursor 100, (100 + 23) / 24 * 24
    // = 120.
    cursor = (cursor + align - 1) / align * align;
    if (cursor + bytes > size) {
        // Grows only when one append alone exceeds the whole buffer: 5 MiB into a 4 MiB buffer
        // doubles it to 8 MiB.
        while (size < bytes) {
            size *= 2;
        }
        // Fresh storage: draws already made keep reading the old one.
        glBufferData(target, size, nullptr, GL_STREAM_DRAW);
        cursor = 0;
    }
    const GLsizeiptr at = cursor;
    // The bytes go where no earlier draw reads, so nothing has to wait for those draws.
    void* p = glMapBufferRange(target, at, bytes,
                               GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    // A failed map falls back to an ordinary copy at the same offset.
    if (p) {
        std::memcpy(p, data, static_cast<std::size_t>(bytes));
        glUnmapBuffer(target);
    } else {
        glBufferSubData(target, at, bytes, data);
    }
    cursor += bytes;
    return at;
}

// Only stores the arguments; all GL setup is in Init, which can fail.
GlDevice::GlDevice(Direct3DObject* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                   const D3DPRESENT_PARAMETERS& params)
    : DeviceBase(d3d, adapter, type, focusWindow, behaviorFlags, params) {}

// Starts SDL video if nothing has yet, then makes the window, context, stream buffers and back
// buffer in that order; any failure returns false with the device half made.
bool GlDevice::Init() {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && !platform::StartSdlVideo()) {
        return false;
    }
    // These attributes apply to the next context SDL creates, so they must come before
    // SDL_GL_CreateContext below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The device window wins over the focus window; with neither, or when the resolver finds no
    // SDL window, a hidden window of the back-buffer size (640×480 when unset) is made and owned.
    HWND hwnd = params_.hDeviceWindow ? params_.hDeviceWindow : focusWindow_;
    window_ = hwnd ? g_resolver(hwnd) : nullptr;
    if (!window_) {
        window_ =
            SDL_CreateWindow("device", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             static_cast<int>(params_.BackBufferWidth ? params_.BackBufferWidth : 640),
                             static_cast<int>(params_.BackBufferHeight ? params_.BackBufferHeight : 480),
                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ownsWindow_ = window_ != nullptr;
    }
    if (!window_) {
        std::fprintf(stderr, "d3d/gl: no window: %s\n", SDL_GetError());
        return false;
    }
    // A zero back-buffer size takes the window's size, at least 1×1, and SetDefaultState is given
    // that new size so the default state matches it.
    if (params_.BackBufferWidth == 0 || params_.BackBufferHeight == 0) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        params_.BackBufferWidth = static_cast<UINT>(w > 0 ? w : 1);
        params_.BackBufferHeight = static_cast<UINT>(h > 0 ? h : 1);
        SetDefaultState(state_, params_.BackBufferWidth, params_.BackBufferHeight,
                        params_.EnableAutoDepthStencil != 0);
    }
    // The window takes its place (full screen or windowed) before the context is made: the
    // driver sizes the window's drawable when the context is first made current, and may keep
    // that size until the first frame has been shown.
    ApplyPresentParameters();
    // The device keeps this context for its whole life; GL calls below assume it is current, which
    // MakeCurrent ensures on each entry.
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::fprintf(stderr, "d3d/gl: no OpenGL 3.3 context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    // Compressed upload needs both the process-wide switch and the extension; otherwise Upload
    // decodes DXT textures to ARGB.
    s3tc_ = g_allowCompressed && HasExtension("GL_EXT_texture_compression_s3tc");
    // A core profile can't draw without a bound vertex array; this one serves every draw and
    // PointAttributes repoints it.
    glGenVertexArrays(1, &vao_);
    gl_.BindVertexArray(vao_);
    // 4 MiB for user-pointer vertices and 1 MiB for user-pointer indices, grown by Append when a
    // single draw needs more.
    vertices_.Create(gl_, GL_ARRAY_BUFFER, 4 << 20);
    indices_.Create(gl_, GL_ELEMENT_ARRAY_BUFFER, 1 << 20);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return CreateBackBuffer();
}

// GL objects are destroyed only if a context was made; the window goes only if this device created
// it.
GlDevice::~GlDevice() {
    if (context_) {
        MakeCurrent();
        // Each resource still alive gives up its GL copy here, since the context that owns those
        // names is about to go.
        for (Resource* r : resources_) {
            if (auto* t = dynamic_cast<TextureObject*>(r)) {
                // Whoever still holds the texture keeps its contents.
                if (t->BytesDropped()) {
                    // Called while glName still exists, before TextureDestroyed below clears it.
                    t->LevelData(0);
                }
                TextureDestroyed(t);
            } else if (auto* vb = dynamic_cast<VertexBufferObject*>(r)) {
                BufferDestroyed(vb->Memory());
            } else if (auto* ib = dynamic_cast<IndexBufferObject*>(r)) {
                BufferDestroyed(ib->Memory());
            }
        }
        // Samplers are shared by key across all textures, so they are deleted once here rather
        // than per texture.
        for (const auto& entry : samplers_) {
            glDeleteSamplers(1, &entry.second);
        }
        glDeleteBuffers(1, &vertices_.name);
        glDeleteBuffers(1, &indices_.name);
        glDeleteVertexArrays(1, &vao_);
        DeleteBackBuffer();
        programs_.Clear();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (ownsWindow_) {
        SDL_DestroyWindow(window_);
    }
    // The video subsystem stays up for the rest of the process: quitting it unloads the GL
    // driver, and a device made later would have to load it again.
}

// Switching only when another context is current keeps repeated calls down to one query.
void GlDevice::MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != context_) {
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    }
}

// Drops everything the cache and attribute tracking believe about GL; every state group is
// reapplied at the next draw, and Present copies the back buffer rather than assume one colour.
void GlDevice::Bind() {
    MakeCurrent();
    solidBackBuffer_ = false;
    gl_.Invalidate();
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    changed_ = kAllStateGroups;
    ForgetAttributes();
}

// compressedTextures reports whether the DXT path is on, not a count.
GlDeviceStats GlDevice::Stats() const {
    GlDeviceStats stats;
    stats.draws = draws_;
    stats.stateCalls = gl_.Calls();
    stats.programs = programs_.Size();
    stats.bufferUploads = bufferUploads_;
    stats.textureUploads = textureUploads_;
    stats.compressedUploads = compressedUploads_;
    stats.compressedTextures = s3tc_;
    return stats;
}

// Returns pixels top row first, each as 0xAARRGGBB: GL_BGRA with the reversed packed type puts
// blue in the low byte and alpha in the high one.
bool GlDevice::ReadBack(std::vector<std::uint32_t>& pixels, UINT& width, UINT& height) {
    MakeCurrent();
    width = params_.BackBufferWidth;
    height = params_.BackBufferHeight;
    std::vector<std::uint32_t> raw(static_cast<std::size_t>(width) * height);
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, raw.data());
    pixels.resize(raw.size());
    // GL's row 0 is the bottom one, so output row y comes from row height-1-y; with height 480,
    // row 0 takes row 479.
    for (UINT y = 0; y < height; ++y) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width,
                    raw.data() + static_cast<std::size_t>(height - 1 - y) * width, width * 4u);
    }
    return true;
}

// Deletes the GL copy; the cache forgets the name so a later texture reusing it gets bound again,
// and the texture group is flagged so the next draw rebinds.
void GlDevice::TextureDestroyed(Resource* resource) {
    auto* t = dynamic_cast<TextureObject*>(resource);
    if (t && t->glName) {
        MakeCurrent();
        glDeleteTextures(1, &t->glName);
        gl_.ForgetTexture(t->glName);
        t->glName = 0;
        // With glName and glVersion both zero, a later Upload makes a fresh GL texture.
        t->glVersion = 0;
        changed_ |= kTextureGroup;
    }
}

// Reads every level back from GL into StoredLevel's bytes, which must already be sized for that
// level; nothing happens when there is no GL copy.
void GlDevice::RestoreTextureBytes(TextureObject& t) {
    if (!t.glName) {
        return;
    }
    MakeCurrent();
    gl_.EditTexture(0, t.glName);
    const bool compressed = CompressedFormat(t.Format()) != 0;
    for (UINT i = 0; i < t.GetLevelCount(); ++i) {
        TextureObject::Level& l = t.StoredLevel(i);
        if (compressed) {
            glGetCompressedTexImage(GL_TEXTURE_2D, static_cast<GLint>(i), l.bytes.data());
        } else {
            glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(i), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                          l.bytes.data());
        }
    }
    // Unit 0 holds this texture now: the next draw binds its own again.
    changed_ |= kTextureGroup;
}

// Makes the GL copy on first use only, sending the whole buffer; later edits come through
// BufferWritten. The copy-write target keeps the array and element bindings that draws rely on
// untouched.
void GlDevice::EnsureBuffer(BufferMemory& memory) {
    if (memory.glName) {
        return;
    }
    glGenBuffers(1, &memory.glName);
    gl_.BindBuffer(GL_COPY_WRITE_BUFFER, memory.glName);
    glBufferData(GL_COPY_WRITE_BUFFER, memory.Length(), memory.Data(), GL_DYNAMIC_DRAW);
    ++bufferUploads_;
}

// Sends the last write to GL; with no GL copy yet the whole buffer goes up, which already holds
// the write.
void GlDevice::BufferWritten(BufferMemory& memory) {
    MakeCurrent();
    if (!memory.glName) {
        EnsureBuffer(memory);
        return;
    }
    const BufferMemory::Written& w = memory.LastWrite();
    const std::uint8_t* bytes = memory.Data() + w.offset;
    gl_.BindBuffer(GL_COPY_WRITE_BUFFER, memory.glName);
    ++bufferUploads_;
    if (w.discard) {
        // What was there is given up: draws already made keep reading the old storage.
        glBufferData(GL_COPY_WRITE_BUFFER, memory.Length(), nullptr, GL_DYNAMIC_DRAW);
    }
    if (w.discard || w.noOverwrite) {
        // The caller promised not to touch bytes that earlier draws read.
        void* p =
            glMapBufferRange(GL_COPY_WRITE_BUFFER, w.offset, w.size,
                             GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        if (p) {
            std::memcpy(p, bytes, w.size);
            glUnmapBuffer(GL_COPY_WRITE_BUFFER);
            return;
        }
    }
    // Reached for plain writes and when mapping fails; GL orders this copy after draws already
    // made.
    glBufferSubData(GL_COPY_WRITE_BUFFER, w.offset, w.size, bytes);
}

// attributes_ may still name this buffer, and GL can hand the same name to a new buffer, after
// which PointAttributes would skip repointing; so the tracking is dropped first.
void GlDevice::BufferDestroyed(BufferMemory& memory) {
    if (!memory.glName) {
        return;
    }
    MakeCurrent();
    if (attributes_.buffer == memory.glName) {
        ForgetAttributes();
    }
    glDeleteBuffers(1, &memory.glName);
    gl_.ForgetBuffer(memory.glName);
    memory.glName = 0;
}

// Clears only the viewport rectangle by scissoring to it, with Y flipped because GL counts rows
// from the bottom: a 480-row back buffer with viewport Y 0 and Height 100 scissors from row 380.
HRESULT GlDevice::DoClear(DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    MakeCurrent();
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    const D3DVIEWPORT9& vp = state_.viewport;
    gl_.Enable(GL_SCISSOR_TEST, true);
    gl_.Scissor(static_cast<GLint>(vp.X),
                static_cast<GLint>(params_.BackBufferHeight) - static_cast<GLint>(vp.Y + vp.Height),
                static_cast<GLsizei>(vp.Width), static_cast<GLsizei>(vp.Height));
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        // Masks left by the draw states would otherwise stop the clear, so they are opened first.
        gl_.ColorMask(true, true, true, true);
        // D3DCOLOR is 0xAARRGGBB: 0x80FF0000 clears to red 1, green 0, blue 0 and alpha 128/255.
        glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        gl_.DepthMask(true);
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // Draws never write the stencil buffer here, so it holds the value it was last cleared to. A
    // depth clear takes the stencil along, with that value: the packed depth and stencil are then
    // filled whole instead of having the stencil bits kept one by one.
    const bool wholeBuffer = vp.X == 0 && vp.Y == 0 && vp.Width >= params_.BackBufferWidth &&
                             vp.Height >= params_.BackBufferHeight;
    // stencilKnown_ means the whole stencil buffer holds stencilValue_. A full-viewport stencil
    // clear makes that true; a partial one keeps it only if it writes the value already
    // everywhere: known 0, partial clear to 0 stays known, partial clear to 1 does not.
    if (flags & D3DCLEAR_STENCIL) {
        stencilKnown_ = wholeBuffer || (stencilKnown_ && stencilValue_ == stencil);
        stencilValue_ = stencil;
    } else if ((flags & D3DCLEAR_ZBUFFER) && stencilKnown_) {
        flags |= D3DCLEAR_STENCIL;
        stencil = stencilValue_;
    }
    if (flags & D3DCLEAR_STENCIL) {
        gl_.StencilMask(0xFF);
        glClearStencil(static_cast<GLint>(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
    // The masks and the scissor test go back to the device's states at the next draw.
    changed_ |= kRenderStateGroup;
    // A full-viewport colour clear leaves one colour everywhere, which DoPresent can show without
    // a copy; a partial one clears the flag, and so does any draw.
    if (flags & D3DCLEAR_TARGET) {
        solidBackBuffer_ = wholeBuffer;
        solidColour_ = color;
    }
    return D3D_OK;
}

// A windowed device, or one drawing in its own hidden window, fills the drawable; full screen
// takes the rectangle Letterbox shows for the back-buffer size inside it.
RECT GlDevice::PresentArea(int drawableWidth, int drawableHeight) const {
    if (params_.Windowed || ownsWindow_) {
        return {0, 0, drawableWidth, drawableHeight};
    }
    return platform::Letterbox(drawableWidth, drawableHeight, static_cast<int>(params_.BackBufferWidth),
                               static_cast<int>(params_.BackBufferHeight))
        .Shown();
}

// Draws into the window's default framebuffer, then swaps and rebinds the back buffer for the next
// frame's draws.
HRESULT GlDevice::DoPresent() {
    MakeCurrent();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    const RECT area = PresentArea(dw, dh);
    // Any gap between the picture's rectangle and the drawable's edges is painted black first.
    const bool bars = area.left > 0 || area.top > 0 || area.right < dw || area.bottom < dh;
    // GL counts window rows from the bottom.
    const GLint bottom = static_cast<GLint>(dh - area.bottom);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl_.Enable(GL_SCISSOR_TEST, false);
    if (bars || solidBackBuffer_) {
        gl_.ColorMask(true, true, true, true);
        // The colour mask goes back to the device's state at the next draw.
        changed_ |= kRenderStateGroup;
    }
    if (bars) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (solidBackBuffer_) {
        // Nothing but one colour to show: clear the picture's area to it rather than copy the back
        // buffer (a software rasteriser would first compile a shader for the copy).
        if (bars) {
            gl_.Enable(GL_SCISSOR_TEST, true);
            gl_.Scissor(static_cast<GLint>(area.left), bottom, static_cast<GLsizei>(area.right - area.left),
                        static_cast<GLsizei>(area.bottom - area.top));
        }
        glClearColor(static_cast<float>((solidColour_ >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((solidColour_ >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(solidColour_ & 0xFF) / 255.0f,
                     static_cast<float>(solidColour_ >> 24) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        gl_.Enable(GL_SCISSOR_TEST, false);
    } else {
        // Scales the whole back buffer onto the shown area: nearest filtering when the sizes match
        // so pixels are copied unchanged, linear when stretching.
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        const GLint bw = static_cast<GLint>(params_.BackBufferWidth);
        const GLint bh = static_cast<GLint>(params_.BackBufferHeight);
        const GLint aw = static_cast<GLint>(area.right - area.left);
        const GLint ah = static_cast<GLint>(area.bottom - area.top);
        glBlitFramebuffer(0, 0, bw, bh, static_cast<GLint>(area.left), bottom, static_cast<GLint>(area.right),
                          bottom + ah, GL_COLOR_BUFFER_BIT, bw == aw && bh == ah ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(window_);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    return D3D_OK;
}

// A zero width or height keeps the current one, and of the other parameters only windowing and
// present interval are taken; the back buffer is rebuilt, which clears it to black and dirties
// every state group.
HRESULT GlDevice::DoReset(const D3DPRESENT_PARAMETERS& params) {
    MakeCurrent();
    params_.BackBufferWidth = params.BackBufferWidth ? params.BackBufferWidth : params_.BackBufferWidth;
    params_.BackBufferHeight = params.BackBufferHeight ? params.BackBufferHeight : params_.BackBufferHeight;
    params_.Windowed = params.Windowed;
    params_.PresentationInterval = params.PresentationInterval;
    // Only the hidden window this device made is resized; a resolved window is left to
    // ApplyPresentParameters.
    if (ownsWindow_) {
        SDL_SetWindowSize(window_, static_cast<int>(params_.BackBufferWidth),
                          static_cast<int>(params_.BackBufferHeight));
    }
    ApplyPresentParameters();
    DeleteBackBuffer();
    const bool made = CreateBackBuffer();
    changed_ = kAllStateGroups;
    return made ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Pending state is applied first, because the diffuse-white check and the bound textures feed the
// program key; with no program the draw is dropped yet still reported as success.
HRESULT GlDevice::DoDraw(const DrawCall& call) {
    MakeCurrent();
    solidBackBuffer_ = false;
    // A change in whether all vertices are white flags the FVF group so a different program is
    // chosen.
    const bool white = DiffuseWhite(call, state_.fvf);
    if (white != diffuseWhite_) {
        diffuseWhite_ = white;
        changed_ |= kFvfGroup;
    }
    if (changed_ != 0) {
        ApplyChangedState();
    }
    if (!program_) {
        return D3D_OK;
    }
    ++draws_;
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    gl_.BindVertexArray(vao_);
    const DWORD fvf = state_.fvf;
    const GLenum mode = GlMode(call.type);
    GLint first = 0;
    // Buffer-backed draw: the buffer gets a GL copy on first use, and attributes start at the
    // stream offset.
    if (call.vertexBuffer) {
        BufferMemory& memory = call.vertexBuffer->Memory();
        EnsureBuffer(memory);
        PointAttributes({memory.glName, static_cast<GLintptr>(call.streamOffset), call.stride, fvf});
        first = static_cast<GLint>(call.firstVertex);
    } else {
        // Vertices go in at a multiple of the stride, so that the attributes stay put from draw to
        // draw and only the first vertex moves.
        const GLsizeiptr bytes = static_cast<GLsizeiptr>(call.vertexCount) * call.stride;
        const GLsizeiptr at = vertices_.Append(gl_, call.vertexData, bytes, call.stride);
        PointAttributes({vertices_.name, 0, call.stride, fvf});
        // With stride 32 and Append returning 320, first is 10, so drawing starts at vertex 10 of
        // the shared stream.
        first = static_cast<GLint>(at / call.stride);
    }
    const GLenum indexType = call.index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const GLsizei count = static_cast<GLsizei>(call.indexCount);
    if (call.indexBuffer) {
        BufferMemory& memory = call.indexBuffer->Memory();
        EnsureBuffer(memory);
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, memory.glName);
        // startIndex counts indices, so it becomes a byte offset into the bound element buffer:
        // start 30 of 16-bit indices is byte 60.
        const std::size_t offset = static_cast<std::size_t>(call.startIndex) * call.indexBuffer->IndexSize();
        glDrawElementsBaseVertex(mode, count, indexType, reinterpret_cast<const void*>(offset),
                                 call.baseVertexIndex);
    } else if (call.indexData) {
        const GLsizeiptr indexBytes = static_cast<GLsizeiptr>(call.indexCount) * (call.index32 ? 4 : 2);
        // Appended at a 4-byte boundary; Append also binds the index stream, whose target is
        // GL_ELEMENT_ARRAY_BUFFER, so the draw below reads from it.
        const GLsizeiptr indexAt = indices_.Append(gl_, call.indexData, indexBytes, 4);
        // Indices count from vertexStart while the vertices were stored from first on, so the base
        // vertex moves index vertexStart onto first: vertexStart 5 and first 10 make index 5 read
        // stored vertex 10.
        glDrawElementsBaseVertex(mode, count, indexType, reinterpret_cast<const void*>(indexAt),
                                 first - static_cast<GLint>(call.vertexStart));
    } else {
        // Unindexed: vertexCount vertices from first, which is either the call's firstVertex in
        // its buffer or the slot in the stream.
        glDrawArrays(mode, first, static_cast<GLsizei>(call.vertexCount));
    }
    return D3D_OK;
}

// changed_ is cleared before applying, so each change is applied once. Every serial bump tells
// SetUniforms that programs holding an older value must upload again. Textures are bound before
// the program is chosen because hasTexture_ and linear_ go into its key.
void GlDevice::ApplyChangedState() {
    const std::uint32_t groups = changed_;
    changed_ = 0;
    if (groups & kRenderStateGroup) {
        ApplyRenderStates();
        ++renderSerial_;
    }
    if (groups & kViewportGroup) {
        ApplyViewport();
        ++viewportSerial_;
    }
    if (groups & kTransformGroup) {
        D3DMATRIX wv, wvp;
        // world × view × projection for row vectors; wvp_ gets the rows in memory order and is
        // uploaded untransposed, so GL reads each row as a column.
        Multiply(state_.world, state_.view, wv);
        Multiply(wv, state_.projection, wvp);
        std::memcpy(wvp_, &wvp.m[0][0], sizeof(wvp_));
        ++transformSerial_;
    }
    if (groups & kTextureMatrixGroup) {
        ++texMatrixSerial_;
    }
    if (groups & (kTextureGroup | kSamplerGroup)) {
        BindTextures();
    }
    // Only these groups affect the program choice; viewport and transform changes just refresh
    // uniforms.
    if (groups & (kRenderStateGroup | kStageGroup | kSamplerGroup | kTextureGroup | kFvfGroup)) {
        DrawTraits traits;
        traits.pretransformed = (state_.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
        traits.diffuseWhite = diffuseWhite_;
        for (int i = 0; i < 2; ++i) {
            traits.bound[i] = hasTexture_[i];
            traits.linear[i] = linear_[i];
        }
        // Programs are cached by key, so a state that maps to a key already seen reuses its
        // program.
        program_ = programs_.Get(MakeFixedFunctionKey(state_, traits), gl_);
    }
    // A null program stays null until one of the groups above changes, and DoDraw drops draws
    // until then.
    if (program_) {
        gl_.UseProgram(program_->name);
        SetUniforms(*program_);
    }
}

// Sets the GL viewport with Y flipped to bottom-up rows and keeps the same rectangle as floats for
// the viewport uniform.
void GlDevice::ApplyViewport() {
    const D3DVIEWPORT9& vp = state_.viewport;
    gl_.Viewport(static_cast<GLint>(vp.X),
                 static_cast<GLint>(params_.BackBufferHeight) - static_cast<GLint>(vp.Y + vp.Height),
                 static_cast<GLsizei>(vp.Width), static_cast<GLsizei>(vp.Height));
    gl_.DepthRange(vp.MinZ, vp.MaxZ);
    viewport_[0] = static_cast<float>(vp.X);
    viewport_[1] = static_cast<float>(vp.Y);
    viewport_[2] = static_cast<float>(vp.Width);
    viewport_[3] = static_cast<float>(vp.Height);
    // shift is 1 − 2/256 = 0.9921875; with a 640-wide viewport the x part is about 0.00155, just
    // under half a pixel in clip units where one pixel spans 2/640. The y part is negative.
    const float shift = 1.0f - 2.0f / 256.0f;
    pixelShift_[0] = shift / static_cast<float>(vp.Width);
    pixelShift_[1] = -shift / static_cast<float>(vp.Height);
}

// Depth, blending, culling, fill mode and colour mask come from the render states here; texture
// factor and alpha reference go to the program through SetUniforms.
void GlDevice::ApplyRenderStates() {
    const DWORD* rs = state_.renderStates;
    const bool depth = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    gl_.Enable(GL_DEPTH_TEST, depth);
    // The depth function is only set while testing is on; a disabled test leaves whatever was set
    // before.
    if (depth) {
        gl_.DepthFunc(GlCompare(rs[D3DRS_ZFUNC]));
    }
    gl_.DepthMask(rs[D3DRS_ZWRITEENABLE] != 0);
    const bool blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    gl_.Enable(GL_BLEND, blend);
    if (blend) {
        const GLenum src = GlBlend(rs[D3DRS_SRCBLEND]);
        // D3DBLEND_BOTHSRCALPHA sets the destination factor too.
        const GLenum dst = rs[D3DRS_SRCBLEND] == 12 ? GL_ONE_MINUS_SRC_ALPHA : GlBlend(rs[D3DRS_DESTBLEND]);
        // Without separate alpha blending the alpha channel uses the colour factors and operation.
        if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
            gl_.BlendFunc(src, dst, GlBlend(rs[D3DRS_SRCBLENDALPHA]), GlBlend(rs[D3DRS_DESTBLENDALPHA]));
            gl_.BlendEquation(GlBlendOp(rs[D3DRS_BLENDOP]), GlBlendOp(rs[D3DRS_BLENDOPALPHA]));
        } else {
            gl_.BlendFunc(src, dst, src, dst);
            gl_.BlendEquation(GlBlendOp(rs[D3DRS_BLENDOP]), GlBlendOp(rs[D3DRS_BLENDOP]));
        }
    }
    // Both decide the winding as the picture is seen, so Direct3D's counter-clockwise faces are
    // GL's counter-clockwise (front) faces.
    const DWORD cull = rs[D3DRS_CULLMODE];
    gl_.Enable(GL_CULL_FACE, cull == D3DCULL_CCW || cull == D3DCULL_CW);
    if (cull == D3DCULL_CCW || cull == D3DCULL_CW) {
        gl_.FrontFace(GL_CCW);
        // D3DCULL_CCW removes counter-clockwise faces, GL's front faces here, and D3DCULL_CW the
        // back ones; D3DCULL_NONE and any other value turn culling off.
        gl_.CullFace(cull == D3DCULL_CCW ? GL_FRONT : GL_BACK);
    }
    // Anything but wireframe or point fill draws solid.
    gl_.PolygonMode(rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                    : rs[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                            : GL_FILL);
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    // Bits 1, 2, 4 and 8 enable red, green, blue and alpha writes, as D3DCOLORWRITEENABLE defines
    // them.
    gl_.ColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    // Clears may have left scissoring on; draws always run without it.
    gl_.Enable(GL_SCISSOR_TEST, false);
}

// Returns the cached GL sampler for one stage's states, making it on first sight of its key.
// Without a mip filter, or for a single-level texture, minification ignores mip levels.
GLuint GlDevice::Sampler(const DWORD* ss, bool mipmapped) {
    const GLenum wrapS = GlAddress(ss[D3DSAMP_ADDRESSU]);
    const GLenum wrapT = GlAddress(ss[D3DSAMP_ADDRESSV]);
    // Any filter from D3DTEXF_LINEAR up, such as anisotropic, counts as linear.
    const bool magLinear = ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
    const bool minLinear = ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    GLenum minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    if (mipmapped && ss[D3DSAMP_MIPFILTER] == D3DTEXF_POINT) {
        minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    } else if (mipmapped && ss[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR) {
        minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
    const bool border = wrapS == GL_CLAMP_TO_BORDER || wrapT == GL_CLAMP_TO_BORDER;
    // The key combines wrap modes, magnification and minification and, only when a border wrap is
    // used, the border colour in the upper 32 bits; samplers that never sample the border share
    // one entry whatever their border colour.
    const std::uint64_t key = static_cast<std::uint64_t>(wrapS - GL_REPEAT + 0x10000u) ^
                              (static_cast<std::uint64_t>(wrapT) << 16) ^ (magLinear ? 1ull << 15 : 0) ^
                              (static_cast<std::uint64_t>(minFilter - GL_NEAREST) << 12) ^
                              (border ? static_cast<std::uint64_t>(ss[D3DSAMP_BORDERCOLOR]) << 32 : 0);
    auto found = samplers_.find(key);
    if (found != samplers_.end()) {
        return found->second;
    }
    GLuint s = 0;
    glGenSamplers(1, &s);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
    const D3DCOLOR c = ss[D3DSAMP_BORDERCOLOR];
    const float borderColor[4] = {
        static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
        static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, borderColor);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    samplers_.emplace(key, s);
    return s;
}

// Only stages 0 and 1 are handled, matching the two stages GlCaps reports; each bound texture is
// brought up to date, then bound with a sampler made from its stage's states.
void GlDevice::BindTextures() {
    for (int stage = 0; stage < 2; ++stage) {
        TextureObject* t = AsTextureObject(state_.textures[stage]);
        hasTexture_[stage] = t != nullptr;
        linear_[stage] = false;
        if (!t) {
            // Nothing samples the unit: whatever it holds may stay.
            continue;
        }
        Upload(*t, stage);
        // Bound together with a sampler object, which overrides the texture's own filter and wrap
        // settings.
        gl_.BindTexture(stage, t->glName);
        const DWORD* ss = state_.samplerStates[stage];
        // Whether the stage filters linearly goes into the program key.
        linear_[stage] = ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR || ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
        gl_.BindSampler(stage, Sampler(ss, t->GetLevelCount() > 1));
    }
}

GLenum GlDevice::CompressedFormat(D3DFORMAT format) const {
    if (!s3tc_) {
        return 0;
    }
    // DXT1 in its four-colour-or-transparent form: colour 3 of a three-colour block is transparent.
    if (format == D3DFMT_DXT1) {
        return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    }
    if (format == D3DFMT_DXT3) {
        return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    }
    if (format == D3DFMT_DXT5) {
        return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
    return 0;
}

// Skips when the GL copy matches the texture's version; otherwise every level is sent again, in
// one of three ways depending on format.
void GlDevice::Upload(TextureObject& t, int unit) {
    if (t.glName && t.glVersion == t.Version()) {
        return;
    }
    if (!t.glName) {
        glGenTextures(1, &t.glName);
    }
    gl_.EditTexture(unit, t.glName);
    const D3DFORMAT format = t.Format();
    const GLenum compressed = CompressedFormat(format);
    const UINT levels = t.GetLevelCount();
    std::vector<std::uint32_t> argb;
    for (UINT i = 0; i < levels; ++i) {
        const TextureObject::Level& l = t.LevelData(i);
        const GLint level = static_cast<GLint>(i);
        const GLsizei w = static_cast<GLsizei>(l.width), h = static_cast<GLsizei>(l.height);
        if (compressed) {
            // Block data goes up as it is, pitch × rows bytes per level.
            glCompressedTexImage2D(GL_TEXTURE_2D, level, compressed, w, h, 0,
                                   static_cast<GLsizei>(l.pitch * l.rows), l.bytes.data());
        } else if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         l.bytes.data());
        } else {
            // Other formats are turned into 32-bit ARGB first; argb is reused across levels.
            DecodePixels(format, l.bytes.data(), l.pitch, 0, 0, l.width, l.height, nullptr, argb);
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         argb.data());
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Limits sampling to the levels supplied, so a texture with fewer than a full mip chain is
    // still complete for mipmapped filtering.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    // The unused byte of X8R8G8B8 is uploaded as it is and read as opaque.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, format == D3DFMT_X8R8G8B8 ? GL_ONE : GL_ALPHA);
    t.glVersion = t.Version();
    ++textureUploads_;
    if (compressed) {
        ++compressedUploads_;
    }
    // Bytes GL holds exactly may be freed after upload; RestoreTextureBytes can read them back
    // from GL.
    if (KeptExactly(format, compressed != 0)) {
        t.DropBytes();
    }
}

// Each uniform group goes up only when the program's recorded serial differs from the device's, so
// returning to a program that already has current values costs nothing; a location of -1 means the
// program doesn't use that uniform.
void GlDevice::SetUniforms(GlProgram& p) {
    if (p.transformSerial != transformSerial_) {
        p.transformSerial = transformSerial_;
        if (p.wvp >= 0) {
            glUniformMatrix4fv(p.wvp, 1, GL_FALSE, wvp_);
        }
    }
    if (p.viewportSerial != viewportSerial_) {
        p.viewportSerial = viewportSerial_;
        if (p.viewport >= 0) {
            glUniform4fv(p.viewport, 1, viewport_);
        }
        if (p.pixelShift >= 0) {
            glUniform2fv(p.pixelShift, 1, pixelShift_);
        }
    }
    if (p.texMatrixSerial != texMatrixSerial_) {
        p.texMatrixSerial = texMatrixSerial_;
        if (p.texMatrix0 >= 0) {
            // Only stage 0's texture matrix is sent.
            glUniformMatrix4fv(p.texMatrix0, 1, GL_FALSE, &state_.textureMatrices[0].m[0][0]);
        }
    }
    if (p.renderSerial != renderSerial_) {
        p.renderSerial = renderSerial_;
        const DWORD* rs = state_.renderStates;
        if (p.textureFactor >= 0) {
            const DWORD tf = rs[D3DRS_TEXTUREFACTOR];
            glUniform4f(p.textureFactor, static_cast<float>((tf >> 16) & 0xFF) / 255.0f,
                        static_cast<float>((tf >> 8) & 0xFF) / 255.0f, static_cast<float>(tf & 0xFF) / 255.0f,
                        static_cast<float>(tf >> 24) / 255.0f);
        }
        if (p.alphaRef >= 0) {
            // Only the low byte of the alpha reference counts, sent as 0 to 255 rather than scaled
            // to 0 to 1.
            glUniform1f(p.alphaRef, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF));
        }
    }
}

// Points attribute 0 at position, 1 at diffuse and 2 and 3 at the first two texture coordinates,
// walking the FVF's fixed field order to find each offset; nothing is done when source equals the
// last one.
void GlDevice::PointAttributes(const AttributeSource& source) {
    if (source == attributes_) {
        return;
    }
    attributes_ = source;
    gl_.BindBuffer(GL_ARRAY_BUFFER, source.buffer);
    const DWORD fvf = source.fvf;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    const GLsizei s = static_cast<GLsizei>(source.stride);
    // Offsets are relative to the bound buffer and are passed as pointers, as GL takes them for
    // buffer-backed attributes.
    auto at = [&](GLintptr o) { return reinterpret_cast<const void*>(source.offset + o); };
    GLintptr offset = 0;
    // Pre-transformed vertices carry four floats: x, y, z and rhw.
    if (position == D3DFVF_XYZRHW) {
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, s, at(0));
        offset = 16;
    } else {
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, at(0));
        // Blend-weight positions add one float per weight: 0x006 gives 12 + 4 × 1 = 16 bytes,
        // 0x00E gives 12 + 4 × 5 = 32.
        offset = position >= 0x006 && position <= 0x00E ? 12 + 4 * ((position - 0x004) / 2) : 12;
    }
    glEnableVertexAttribArray(0);
    if (fvf & D3DFVF_NORMAL) {
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        offset += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        // GL_BGRA as the size reads the D3DCOLOR bytes, stored B, G, R, A, as red, green, blue and
        // alpha normalised to 0 to 1.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, at(offset));
        glEnableVertexAttribArray(1);
        offset += 4;
    } else {
        glDisableVertexAttribArray(1);
        // A missing diffuse reads as constant opaque white.
        glVertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (fvf & D3DFVF_SPECULAR) {
        // Specular is only stepped over; no attribute reads it.
        offset += 4;
    }
    const UINT texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (UINT i = 0; i < 2; ++i) {
        const GLuint attribute = 2 + i;
        if (i < texCount) {
            // D3DFVF_TEXCOORDSIZE codes 0 to 3 mean 2, 3, 4 and 1 floats; all of them move the
            // offset, but at most two floats reach the shader.
            static const GLint kFloats[4] = {2, 3, 4, 1};
            const GLint n = kFloats[(fvf >> (16 + 2 * i)) & 3];
            glVertexAttribPointer(attribute, n < 2 ? n : 2, GL_FLOAT, GL_FALSE, s, at(offset));
            glEnableVertexAttribArray(attribute);
            offset += 4 * n;
        } else {
            glDisableVertexAttribArray(attribute);
            // Missing coordinates read as (0, 0).
            glVertexAttrib2f(attribute, 0.0f, 0.0f);
        }
    }
}

// D3DPRESENT_INTERVAL_IMMEDIATE turns vsync off and every other interval swaps once per refresh; a
// window this device made is left as it is.
void GlDevice::ApplyPresentParameters() {
    SDL_GL_SetSwapInterval(params_.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    if (ownsWindow_) {
        return;
    }
    // Full screen covers the display, with the back buffer scaled to fit (PresentArea); the window
    // layer makes the back buffer the game's screen, so the window procedure still finds a client
    // area of the back buffer's size.
    platform::SetFullScreen(window_, params_.Windowed ? 0 : static_cast<int>(params_.BackBufferWidth),
                            params_.Windowed ? 0 : static_cast<int>(params_.BackBufferHeight));
}

// Builds the offscreen back buffer from an RGBA8 colour and a packed 24-bit depth, 8-bit stencil
// renderbuffer, then clears it to opaque black, depth 1 and stencil 0, so stencil tracking starts
// known and Present can show it as one colour.
bool GlDevice::CreateBackBuffer() {
    const GLsizei w = static_cast<GLsizei>(params_.BackBufferWidth);
    const GLsizei h = static_cast<GLsizei>(params_.BackBufferHeight);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(2, renderbuffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              renderbuffers_[1]);
    // On failure fbo_ stays set, so DeleteBackBuffer still removes the objects.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "d3d/gl: back buffer %dx%d incomplete\n", w, h);
        return false;
    }
    // Everything here went round the cache.
    gl_.Invalidate();
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    gl_.BindVertexArray(vao_);
    gl_.Viewport(0, 0, w, h);
    gl_.ColorMask(true, true, true, true);
    gl_.DepthMask(true);
    gl_.StencilMask(0xFF);
    gl_.Enable(GL_SCISSOR_TEST, false);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    stencilKnown_ = true;
    stencilValue_ = 0;
    solidBackBuffer_ = true;
    solidColour_ = 0xFF000000u;
    ForgetAttributes();
    changed_ = kAllStateGroups;
    return true;
}

void GlDevice::DeleteBackBuffer() {
    if (fbo_) {
        // Unbinds before deleting, then invalidates the cache, which may still hold fbo_ as bound.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(2, renderbuffers_);
        fbo_ = 0;
        gl_.Invalidate();
    }
}

// A null resolver restores the default.
void SetWindowResolver(WindowResolver resolver) {
    g_resolver = resolver ? resolver : DefaultResolver;
}

void AllowCompressedTextures(bool allowed) {
    g_allowCompressed = allowed;
}

// Fixed capabilities: two texture stages, as BindTextures handles two, one vertex stream, and
// presenting with or without vsync.
D3DCAPS9 GlCaps() {
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps.MaxTextureWidth = caps.MaxTextureHeight = 8192;
    caps.MaxTextureBlendStages = caps.MaxSimultaneousTextures = 2;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 1;
    caps.MaxStreamStride = 255;
    return caps;
}

// Returns null when Init fails, releasing the half-made device rather than handing it out.
DeviceBase* CreateGlDevice(Direct3DObject* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                           DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& params) {
    auto* device = new GlDevice(d3d, adapter, type, focusWindow, behaviorFlags, params);
    if (!device->Init()) {
        device->Release();
        return nullptr;
    }
    return device;
}

// Works for any DeviceBase, not only GL devices; other device objects give false.
bool ReadBackBuffer(IDirect3DDevice9* device, std::vector<std::uint32_t>& pixels, UINT& width, UINT& height) {
    auto* base = dynamic_cast<DeviceBase*>(device);
    return base && base->ReadBack(pixels, width, height);
}

// Only GL devices have statistics; others give false and leave stats untouched.
bool GetGlDeviceStats(IDirect3DDevice9* device, GlDeviceStats& stats) {
    auto* gl = dynamic_cast<GlDevice*>(device);
    if (!gl) {
        return false;
    }
    stats = gl->Stats();
    return true;
}

} // namespace platform::d3d
