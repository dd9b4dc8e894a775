// The OpenGL 3.3 core backend. The back buffer is a framebuffer object of the back-buffer size
// that Present copies to the window. One shader program reproduces the fixed-function subset
// the engine uses; geometry is streamed through two growing buffer objects.
//
// Direct3D conventions reproduced here: row-vector matrices (uploaded as they are, so the shader
// multiplies matrix * vector), clip depth 0..1 (mapped to -1..1), pixel centres on integer
// coordinates (vertices are moved by just under half a pixel, so an edge on a pixel centre
// covers it on the top and left edges only), texture rows top first, opaque white for vertices
// without colour.
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/device_base.h"
#include "platform/d3d/direct3d_object.h"
#include "platform/d3d/gl_reference.h"
#include "platform/d3d/pixel_format.h"
#include "platform/d3d/resources.h"
#include "platform/win/sdl_window.h"

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdio>
#include <cstring>

namespace platform::d3d {

namespace {

SDL_Window* DefaultResolver(HWND window) {
    return platform::SdlWindowOf(window);
}

WindowResolver g_resolver = DefaultResolver;

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTex0;
layout(location = 3) in vec2 aTex1;
uniform mat4 uWvp;
uniform bool uPretransformed;
uniform vec4 uViewport;
uniform vec2 uPixelShift;
uniform mat4 uTexMatrix0;
uniform bool uTexTransform0;
out vec4 vColor;
out vec2 vTex0;
out vec2 vTex1;
const float kEps = 1.0 / 256.0;
void main() {
    if (uPretransformed) {
        float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;
        float gx = (aPos.x - uViewport.x) + 0.5 - kEps;
        float gy = uViewport.w - (aPos.y - uViewport.y) - 0.5 + kEps;
        vec3 ndc = vec3(gx / uViewport.z * 2.0 - 1.0, gy / uViewport.w * 2.0 - 1.0, aPos.z * 2.0 - 1.0);
        gl_Position = vec4(ndc * w, w);
    } else {
        vec4 c = uWvp * vec4(aPos.xyz, 1.0);
        c.xy += uPixelShift * c.w;
        c.z = 2.0 * c.z - c.w;
        gl_Position = c;
    }
    vColor = aColor;
    vTex0 = uTexTransform0 ? (uTexMatrix0 * vec4(aTex0, 1.0, 0.0)).xy : aTex0;
    vTex1 = aTex1;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vTex0;
in vec2 vTex1;
out vec4 fragColor;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform bool uHasTex0;
uniform bool uHasTex1;
uniform ivec3 uColor0;
uniform ivec3 uAlpha0;
uniform ivec3 uColor1;
uniform ivec3 uAlpha1;
uniform vec4 uTFactor;
uniform bool uAlphaTest;
uniform int uAlphaFunc;
uniform float uAlphaRef;
vec4 Arg(int a, vec4 current, vec4 tex) {
    int sel = a & 15;
    vec4 v = vec4(0.0);
    if (sel == 0) v = vColor;
    else if (sel == 1) v = current;
    else if (sel == 2) v = tex;
    else if (sel == 3) v = uTFactor;
    if ((a & 16) != 0) v = vec4(1.0) - v;
    if ((a & 32) != 0) v = vec4(v.a);
    return v;
}
vec4 Op(int op, vec4 a1, vec4 a2) {
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return clamp(a1 * a2 * 2.0, 0.0, 1.0);
    if (op == 6) return clamp(a1 * a2 * 4.0, 0.0, 1.0);
    if (op == 7) return clamp(a1 + a2, 0.0, 1.0);
    if (op == 8) return clamp(a1 + a2 - 0.5, 0.0, 1.0);
    if (op == 10) return clamp(a1 - a2, 0.0, 1.0);
    return a1;
}
bool Stage(ivec3 c, ivec3 a, vec4 t, inout vec4 current) {
    if (c.x == 1) return false;
    vec3 rgb = Op(c.x, Arg(c.y, current, t), Arg(c.z, current, t)).rgb;
    float alpha = a.x == 1 ? current.a : Op(a.x, Arg(a.y, current, t), Arg(a.z, current, t)).a;
    current = vec4(rgb, alpha);
    return true;
}
bool Compare(int func, float a, float ref) {
    if (func == 1) return false;
    if (func == 2) return a < ref;
    if (func == 3) return a == ref;
    if (func == 4) return a <= ref;
    if (func == 5) return a > ref;
    if (func == 6) return a != ref;
    if (func == 7) return a >= ref;
    return true;
}
void main() {
    vec4 current = vColor;
    // A stage without a texture reads it as opaque white; disabled stages are not sampled.
    vec4 t0 = uHasTex0 ? texture(uTex0, vTex0) : vec4(1.0);
    if (Stage(uColor0, uAlpha0, t0, current) && uColor1.x != 1) {
        vec4 t1 = uHasTex1 ? texture(uTex1, vTex1) : vec4(1.0);
        Stage(uColor1, uAlpha1, t1, current);
    }
    if (uAlphaTest && !Compare(uAlphaFunc, floor(current.a * 255.0 + 0.5), uAlphaRef)) discard;
    fragColor = current;
}
)";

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

GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        std::fprintf(stderr, "d3d/gl: shader does not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A buffer object that data is appended to; it is orphaned and restarted when full.
struct StreamBuffer {
    GLenum target = GL_ARRAY_BUFFER;
    GLuint name = 0;
    GLsizeiptr size = 0;
    GLsizeiptr cursor = 0;

    void Create(GLenum t, GLsizeiptr bytes) {
        target = t;
        size = bytes;
        glGenBuffers(1, &name);
        glBindBuffer(target, name);
        glBufferData(target, size, nullptr, GL_STREAM_DRAW);
    }
    // Appends the bytes at a multiple of align and returns their offset in the buffer.
    GLsizeiptr Append(const void* data, GLsizeiptr bytes, GLsizeiptr align) {
        glBindBuffer(target, name);
        cursor = (cursor + align - 1) / align * align;
        if (bytes > size) {
            while (size < bytes) {
                size *= 2;
            }
            glBufferData(target, size, nullptr, GL_STREAM_DRAW);
            cursor = 0;
        } else if (cursor + bytes > size) {
            glBufferData(target, size, nullptr, GL_STREAM_DRAW);
            cursor = 0;
        }
        const GLsizeiptr at = cursor;
        glBufferSubData(target, at, bytes, data);
        cursor += bytes;
        return at;
    }
};

class GlDevice final : public DeviceBase {
public:
    GlDevice(Direct3DObject* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
             const D3DPRESENT_PARAMETERS& params)
        : DeviceBase(d3d, adapter, type, focusWindow, behaviorFlags, params) {}

    bool Init() {
        if (!SDL_WasInit(SDL_INIT_VIDEO) && !platform::StartSdlVideo()) {
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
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
        if (params_.BackBufferWidth == 0 || params_.BackBufferHeight == 0) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            params_.BackBufferWidth = static_cast<UINT>(w > 0 ? w : 1);
            params_.BackBufferHeight = static_cast<UINT>(h > 0 ? h : 1);
            SetDefaultState(state_, params_.BackBufferWidth, params_.BackBufferHeight,
                            params_.EnableAutoDepthStencil != 0);
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            std::fprintf(stderr, "d3d/gl: no OpenGL 3.3 context: %s\n", SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(window_, context_);
        if (!CreateProgram()) {
            return false;
        }
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        vertices_.Create(GL_ARRAY_BUFFER, 4 << 20);
        indices_.Create(GL_ELEMENT_ARRAY_BUFFER, 1 << 20);
        glGenSamplers(2, samplers_);
        const std::uint32_t white = 0xFFFFFFFFu;
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        ApplyPresentParameters();
        return CreateBackBuffer();
    }

    bool ReadBack(std::vector<std::uint32_t>& pixels, UINT& width, UINT& height) override {
        MakeCurrent();
        width = params_.BackBufferWidth;
        height = params_.BackBufferHeight;
        std::vector<std::uint32_t> raw(static_cast<std::size_t>(width) * height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        appliedVersion_ = 0;
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, raw.data());
        pixels.resize(raw.size());
        for (UINT y = 0; y < height; ++y) {
            std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width,
                        raw.data() + static_cast<std::size_t>(height - 1 - y) * width, width * 4u);
        }
        return true;
    }

    // A bound texture may need uploading again.
    void TextureChanged(Resource*) override { ++stateVersion_; }

    // For the plain OpenGL yardstick.
    GLuint Framebuffer() const { return fbo_; }
    SDL_Window* Window() const { return window_; }
    void Bind() {
        MakeCurrent();
        solidBackBuffer_ = false;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        appliedVersion_ = 0; // the caller changes GL state behind the device's back
    }
    void PresentNow() { DoPresent(); }

    void TextureDestroyed(Resource* resource) override {
        auto* t = dynamic_cast<TextureObject*>(resource);
        if (t && t->glName) {
            MakeCurrent();
            glDeleteTextures(1, &t->glName);
            t->glName = 0;
        }
    }

protected:
    ~GlDevice() override {
        if (context_) {
            MakeCurrent();
            for (Resource* r : resources_) {
                TextureDestroyed(r);
            }
            glDeleteTextures(1, &white_);
            glDeleteSamplers(2, samplers_);
            glDeleteBuffers(1, &vertices_.name);
            glDeleteBuffers(1, &indices_.name);
            glDeleteVertexArrays(1, &vao_);
            glDeleteProgram(program_);
            DeleteBackBuffer();
            SDL_GL_DeleteContext(context_);
        }
        if (ownsWindow_) {
            SDL_DestroyWindow(window_);
        }
        // The video subsystem stays up for the rest of the process: quitting it unloads the GL
        // driver, and a device made later would have to load it again.
    }

    HRESULT DoClear(DWORD flags, D3DCOLOR color, float z, DWORD stencil) override {
        MakeCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        const D3DVIEWPORT9& vp = state_.viewport;
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(vp.X),
                  static_cast<GLint>(params_.BackBufferHeight) - static_cast<GLint>(vp.Y + vp.Height),
                  static_cast<GLsizei>(vp.Width), static_cast<GLsizei>(vp.Height));
        GLbitfield mask = 0;
        if (flags & D3DCLEAR_TARGET) {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                         static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                         static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & D3DCLEAR_ZBUFFER) {
            glDepthMask(GL_TRUE);
            glClearDepth(z);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (flags & D3DCLEAR_STENCIL) {
            glStencilMask(0xFF);
            glClearStencil(static_cast<GLint>(stencil));
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        glClear(mask);
        glDisable(GL_SCISSOR_TEST);
        appliedVersion_ = 0;
        if (flags & D3DCLEAR_TARGET) {
            const bool whole = vp.X == 0 && vp.Y == 0 && vp.Width >= params_.BackBufferWidth &&
                               vp.Height >= params_.BackBufferHeight;
            solidBackBuffer_ = whole;
            solidColour_ = color;
        }
        return D3D_OK;
    }

    HRESULT DoPresent() override {
        MakeCurrent();
        if (solidBackBuffer_) {
            // Nothing but one colour to show: clear the window to it rather than copy the back
            // buffer (a software rasteriser would first compile a shader for the copy).
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(static_cast<float>((solidColour_ >> 16) & 0xFF) / 255.0f,
                         static_cast<float>((solidColour_ >> 8) & 0xFF) / 255.0f,
                         static_cast<float>(solidColour_ & 0xFF) / 255.0f,
                         static_cast<float>(solidColour_ >> 24) / 255.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(window_);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
            appliedVersion_ = 0;
            return D3D_OK;
        }
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        const GLint bw = static_cast<GLint>(params_.BackBufferWidth);
        const GLint bh = static_cast<GLint>(params_.BackBufferHeight);
        glBlitFramebuffer(0, 0, bw, bh, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT,
                          bw == dw && bh == dh ? GL_NEAREST : GL_LINEAR);
        SDL_GL_SwapWindow(window_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        appliedVersion_ = 0;
        return D3D_OK;
    }

    HRESULT DoReset(const D3DPRESENT_PARAMETERS& params) override {
        MakeCurrent();
        appliedVersion_ = 0;
        params_.BackBufferWidth = params.BackBufferWidth ? params.BackBufferWidth : params_.BackBufferWidth;
        params_.BackBufferHeight =
            params.BackBufferHeight ? params.BackBufferHeight : params_.BackBufferHeight;
        params_.Windowed = params.Windowed;
        params_.PresentationInterval = params.PresentationInterval;
        if (ownsWindow_) {
            SDL_SetWindowSize(window_, static_cast<int>(params_.BackBufferWidth),
                              static_cast<int>(params_.BackBufferHeight));
        }
        ApplyPresentParameters();
        DeleteBackBuffer();
        return CreateBackBuffer() ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT DoDraw(const DrawCall& call) override {
        MakeCurrent();
        solidBackBuffer_ = false;
        const DWORD fvf = state_.fvf;
        if (appliedVersion_ != stateVersion_) {
            attributeFvf_ = kNoFvf;
            glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
            glBindVertexArray(vao_);
            glUseProgram(program_);
            ApplyRenderStates();
            BindTextures();
            SetUniforms((fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW);
            appliedVersion_ = stateVersion_;
        }

        // Vertices go in at a multiple of the stride, so that the attribute layout stays put from
        // draw to draw and only the first vertex moves.
        const GLsizeiptr bytes = static_cast<GLsizeiptr>(call.vertexCount) * call.stride;
        const GLsizeiptr at = vertices_.Append(call.vertexData, bytes, call.stride);
        if (attributeFvf_ != fvf || attributeStride_ != call.stride) {
            SetAttributes(fvf, call.stride, 0);
            attributeFvf_ = fvf;
            attributeStride_ = call.stride;
        }
        const GLint first = static_cast<GLint>(at / call.stride);
        const GLenum mode = GlMode(call.type);
        if (call.indexData) {
            const GLsizeiptr indexBytes = static_cast<GLsizeiptr>(call.indexCount) * (call.index32 ? 4 : 2);
            const GLsizeiptr indexAt = indices_.Append(call.indexData, indexBytes, 4);
            glDrawElementsBaseVertex(mode, static_cast<GLsizei>(call.indexCount),
                                     call.index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                     reinterpret_cast<const void*>(indexAt),
                                     first - static_cast<GLint>(call.vertexStart));
        } else {
            glDrawArrays(mode, first, static_cast<GLsizei>(call.vertexCount));
        }
        return D3D_OK;
    }

private:
    void MakeCurrent() {
        if (SDL_GL_GetCurrentContext() != context_) {
            SDL_GL_MakeCurrent(window_, context_);
        }
    }

    void ApplyPresentParameters() {
        SDL_GL_SetSwapInterval(params_.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
        if (ownsWindow_) {
            return;
        }
        if (params_.Windowed) {
            SDL_SetWindowFullscreen(window_, 0);
            return;
        }
        // Full screen is a display mode of the back-buffer size (the nearest the display has), so
        // that the client area is the back buffer, as the window procedure expects.
        SDL_DisplayMode want{};
        want.w = static_cast<int>(params_.BackBufferWidth);
        want.h = static_cast<int>(params_.BackBufferHeight);
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(window_);
        const SDL_DisplayMode* use =
            SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &want, &mode) ? &mode : &want;
        if (SDL_SetWindowDisplayMode(window_, use) != 0 ||
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
    }

    bool CreateProgram() {
        GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
        GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
        if (!vs || !fs) {
            return false;
        }
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) {
            std::fprintf(stderr, "d3d/gl: shader program does not link\n");
            return false;
        }
        auto loc = [&](const char* name) { return glGetUniformLocation(program_, name); };
        uWvp_ = loc("uWvp");
        uPretransformed_ = loc("uPretransformed");
        uViewport_ = loc("uViewport");
        uPixelShift_ = loc("uPixelShift");
        uTexMatrix0_ = loc("uTexMatrix0");
        uTexTransform0_ = loc("uTexTransform0");
        uHasTex_[0] = loc("uHasTex0");
        uHasTex_[1] = loc("uHasTex1");
        uColor_[0] = loc("uColor0");
        uColor_[1] = loc("uColor1");
        uAlpha_[0] = loc("uAlpha0");
        uAlpha_[1] = loc("uAlpha1");
        uTFactor_ = loc("uTFactor");
        uAlphaTest_ = loc("uAlphaTest");
        uAlphaFunc_ = loc("uAlphaFunc");
        uAlphaRef_ = loc("uAlphaRef");
        glUseProgram(program_);
        glUniform1i(loc("uTex0"), 0);
        glUniform1i(loc("uTex1"), 1);
        return true;
    }

    bool CreateBackBuffer() {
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
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            std::fprintf(stderr, "d3d/gl: back buffer %dx%d incomplete\n", w, h);
            return false;
        }
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        solidBackBuffer_ = true;
        solidColour_ = 0xFF000000u;
        return true;
    }

    void DeleteBackBuffer() {
        if (fbo_) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &fbo_);
            glDeleteRenderbuffers(2, renderbuffers_);
            fbo_ = 0;
        }
    }

    void ApplyRenderStates() {
        const DWORD* rs = state_.renderStates;
        const D3DVIEWPORT9& vp = state_.viewport;
        glViewport(static_cast<GLint>(vp.X),
                   static_cast<GLint>(params_.BackBufferHeight) - static_cast<GLint>(vp.Y + vp.Height),
                   static_cast<GLsizei>(vp.Width), static_cast<GLsizei>(vp.Height));
        glDepthRange(vp.MinZ, vp.MaxZ);
        if (rs[D3DRS_ZENABLE] != D3DZB_FALSE) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GlCompare(rs[D3DRS_ZFUNC]));
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
        if (rs[D3DRS_ALPHABLENDENABLE]) {
            glEnable(GL_BLEND);
            const GLenum src = GlBlend(rs[D3DRS_SRCBLEND]);
            GLenum dst = GlBlend(rs[D3DRS_DESTBLEND]);
            if (rs[D3DRS_SRCBLEND] == 12) {
                dst = GL_ONE_MINUS_SRC_ALPHA;
            }
            if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
                glBlendFuncSeparate(src, dst, GlBlend(rs[D3DRS_SRCBLENDALPHA]),
                                    GlBlend(rs[D3DRS_DESTBLENDALPHA]));
                glBlendEquationSeparate(GlBlendOp(rs[D3DRS_BLENDOP]), GlBlendOp(rs[D3DRS_BLENDOPALPHA]));
            } else {
                glBlendFunc(src, dst);
                glBlendEquation(GlBlendOp(rs[D3DRS_BLENDOP]));
            }
        } else {
            glDisable(GL_BLEND);
        }
        // Both decide the winding as the picture is seen, so Direct3D's counter-clockwise faces
        // are GL's counter-clockwise (front) faces.
        if (rs[D3DRS_CULLMODE] == D3DCULL_CCW) {
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            glCullFace(GL_FRONT);
        } else if (rs[D3DRS_CULLMODE] == D3DCULL_CW) {
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            glCullFace(GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                         : rs[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                                                 : GL_FILL);
        const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
        glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE,
                    mask & 4 ? GL_TRUE : GL_FALSE, mask & 8 ? GL_TRUE : GL_FALSE);
        glDisable(GL_SCISSOR_TEST);
    }

    void BindTextures() {
        for (int stage = 0; stage < 2; ++stage) {
            glActiveTexture(GL_TEXTURE0 + stage);
            TextureObject* t = AsTextureObject(state_.textures[stage]);
            hasTexture_[stage] = t != nullptr;
            if (!t) {
                glBindTexture(GL_TEXTURE_2D, white_);
                glBindSampler(static_cast<GLuint>(stage), 0);
                continue;
            }
            Upload(t);
            glBindTexture(GL_TEXTURE_2D, t->glName);
            const DWORD* ss = state_.samplerStates[stage];
            GLuint s = samplers_[stage];
            glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(GlAddress(ss[D3DSAMP_ADDRESSU])));
            glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(GlAddress(ss[D3DSAMP_ADDRESSV])));
            const D3DCOLOR border = ss[D3DSAMP_BORDERCOLOR];
            const float borderColor[4] = {static_cast<float>((border >> 16) & 0xFF) / 255.0f,
                                          static_cast<float>((border >> 8) & 0xFF) / 255.0f,
                                          static_cast<float>(border & 0xFF) / 255.0f,
                                          static_cast<float>(border >> 24) / 255.0f};
            glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, borderColor);
            const bool magLinear = ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
            const bool minLinear = ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
            glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
            GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
            if (t->GetLevelCount() > 1 && ss[D3DSAMP_MIPFILTER] == D3DTEXF_POINT) {
                minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            } else if (t->GetLevelCount() > 1 && ss[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR) {
                minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            }
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
            glBindSampler(static_cast<GLuint>(stage), s);
        }
        glActiveTexture(GL_TEXTURE0);
    }

    void Upload(TextureObject* t) {
        if (t->glName && t->glVersion == t->Version()) {
            return;
        }
        if (!t->glName) {
            glGenTextures(1, &t->glName);
        }
        glBindTexture(GL_TEXTURE_2D, t->glName);
        std::vector<std::uint32_t> argb;
        const UINT levels = t->GetLevelCount();
        for (UINT i = 0; i < levels; ++i) {
            const TextureObject::Level& l = t->LevelData(i);
            DecodePixels(t->Format(), l.bytes.data(), l.pitch, 0, 0, l.width, l.height, nullptr, argb);
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), GL_RGBA8, static_cast<GLsizei>(l.width),
                         static_cast<GLsizei>(l.height), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         argb.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
        t->glVersion = t->Version();
    }

    void SetUniforms(bool pretransformed) {
        const D3DVIEWPORT9& vp = state_.viewport;
        glUniform1i(uPretransformed_, pretransformed ? 1 : 0);
        glUniform4f(uViewport_, static_cast<float>(vp.X), static_cast<float>(vp.Y),
                    static_cast<float>(vp.Width), static_cast<float>(vp.Height));
        const float shift = 1.0f - 2.0f / 256.0f;
        glUniform2f(uPixelShift_, shift / static_cast<float>(vp.Width),
                    -shift / static_cast<float>(vp.Height));
        if (!pretransformed) {
            const D3DMATRIX wv = Multiply(state_.world, state_.view);
            const D3DMATRIX wvp = Multiply(wv, state_.projection);
            glUniformMatrix4fv(uWvp_, 1, GL_FALSE, &wvp.m[0][0]);
        }
        const DWORD ttff = state_.stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS];
        glUniform1i(uTexTransform0_, ttff != D3DTTFF_DISABLE ? 1 : 0);
        glUniformMatrix4fv(uTexMatrix0_, 1, GL_FALSE, &state_.textureMatrices[0].m[0][0]);
        for (int stage = 0; stage < 2; ++stage) {
            const DWORD* ts = state_.stageStates[stage];
            glUniform1i(uHasTex_[stage], hasTexture_[stage] ? 1 : 0);
            glUniform3i(uColor_[stage], static_cast<GLint>(ts[D3DTSS_COLOROP]),
                        static_cast<GLint>(ts[D3DTSS_COLORARG1]), static_cast<GLint>(ts[D3DTSS_COLORARG2]));
            glUniform3i(uAlpha_[stage], static_cast<GLint>(ts[D3DTSS_ALPHAOP]),
                        static_cast<GLint>(ts[D3DTSS_ALPHAARG1]), static_cast<GLint>(ts[D3DTSS_ALPHAARG2]));
        }
        const DWORD tf = state_.renderStates[D3DRS_TEXTUREFACTOR];
        glUniform4f(uTFactor_, static_cast<float>((tf >> 16) & 0xFF) / 255.0f,
                    static_cast<float>((tf >> 8) & 0xFF) / 255.0f, static_cast<float>(tf & 0xFF) / 255.0f,
                    static_cast<float>(tf >> 24) / 255.0f);
        glUniform1i(uAlphaTest_, state_.renderStates[D3DRS_ALPHATESTENABLE] ? 1 : 0);
        glUniform1i(uAlphaFunc_, static_cast<GLint>(state_.renderStates[D3DRS_ALPHAFUNC]));
        glUniform1f(uAlphaRef_, static_cast<float>(state_.renderStates[D3DRS_ALPHAREF] & 0xFF));
    }

    static D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
        D3DMATRIX r{};
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                            a.m[i][3] * b.m[3][j];
            }
        }
        return r;
    }

    void SetAttributes(DWORD fvf, UINT stride, GLsizeiptr base) {
        GLsizeiptr offset = 0;
        const DWORD position = fvf & D3DFVF_POSITION_MASK;
        const GLsizei s = static_cast<GLsizei>(stride);
        auto at = [&](GLsizeiptr o) { return reinterpret_cast<const void*>(base + o); };
        glBindBuffer(GL_ARRAY_BUFFER, vertices_.name);
        if (position == D3DFVF_XYZRHW) {
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, s, at(0));
            offset = 16;
        } else {
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, at(0));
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
            glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, at(offset));
            glEnableVertexAttribArray(1);
            offset += 4;
        } else {
            glDisableVertexAttribArray(1);
            glVertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
        }
        if (fvf & D3DFVF_SPECULAR) {
            offset += 4;
        }
        const UINT texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
        for (UINT i = 0; i < 2; ++i) {
            const GLuint attribute = 2 + i;
            if (i < texCount) {
                static const GLint kFloats[4] = {2, 3, 4, 1};
                const GLint n = kFloats[(fvf >> (16 + 2 * i)) & 3];
                glVertexAttribPointer(attribute, n < 2 ? n : 2, GL_FLOAT, GL_FALSE, s, at(offset));
                glEnableVertexAttribArray(attribute);
                offset += 4 * n;
            } else {
                glDisableVertexAttribArray(attribute);
                glVertexAttrib2f(attribute, 0.0f, 0.0f);
            }
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool ownsWindow_ = false;
    GLuint program_ = 0;
    GLuint vao_ = 0;
    GLuint fbo_ = 0;
    GLuint renderbuffers_[2] = {0, 0};
    // The back buffer holds nothing but solidColour_ since a whole-target clear (no draw since).
    bool solidBackBuffer_ = false;
    D3DCOLOR solidColour_ = 0;
    GLuint samplers_[2] = {0, 0};
    GLuint white_ = 0;
    std::uint64_t appliedVersion_ = 0; // the state version last applied to GL
    static constexpr DWORD kNoFvf = 0xFFFFFFFFu;
    DWORD attributeFvf_ = kNoFvf; // the vertex layout the attributes point at
    UINT attributeStride_ = 0;
    StreamBuffer vertices_;
    StreamBuffer indices_;
    bool hasTexture_[2] = {false, false};
    GLint uWvp_ = -1, uPretransformed_ = -1, uViewport_ = -1, uPixelShift_ = -1, uTexMatrix0_ = -1,
          uTexTransform0_ = -1, uTFactor_ = -1, uAlphaTest_ = -1, uAlphaFunc_ = -1, uAlphaRef_ = -1;
    GLint uHasTex_[2] = {-1, -1}, uColor_[2] = {-1, -1}, uAlpha_[2] = {-1, -1};
};

} // namespace

void SetWindowResolver(WindowResolver resolver) {
    g_resolver = resolver ? resolver : DefaultResolver;
}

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

DeviceBase* CreateGlDevice(Direct3DObject* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                           DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& params) {
    auto* device = new GlDevice(d3d, adapter, type, focusWindow, behaviorFlags, params);
    if (!device->Init()) {
        device->Release();
        return nullptr;
    }
    return device;
}

bool ReadBackBuffer(IDirect3DDevice9* device, std::vector<std::uint32_t>& pixels, UINT& width, UINT& height) {
    auto* base = dynamic_cast<DeviceBase*>(device);
    return base && base->ReadBack(pixels, width, height);
}

namespace {

const char* kPlainVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aTex;
uniform vec2 uSize;
out vec2 vTex;
void main() {
    gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0, 0.5, 1.0);
    vTex = aTex;
}
)";

const char* kPlainFragmentShader = R"(#version 330 core
in vec2 vTex;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vTex); }
)";

class PlainQuadsImpl final : public PlainGlQuads {
public:
    explicit PlainQuadsImpl(GlDevice* device) : device_(device) {
        device_->AddRef();
        device_->Bind();
        GLuint vs = Compile(GL_VERTEX_SHADER, kPlainVertexShader);
        GLuint fs = Compile(GL_FRAGMENT_SHADER, kPlainFragmentShader);
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        glDeleteShader(vs);
        glDeleteShader(fs);
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, 1 << 20, nullptr, GL_STREAM_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        std::vector<std::uint32_t> texels(64 * 64);
        for (std::size_t i = 0; i < texels.size(); ++i) {
            texels[i] = ((i / 64 + i) & 8) ? 0xFFFFFFFFu : 0xFF4080C0u;
        }
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const D3DPRESENT_PARAMETERS& p = device_->PresentParameters();
        width_ = static_cast<float>(p.BackBufferWidth);
        height_ = static_cast<float>(p.BackBufferHeight);
    }
    ~PlainQuadsImpl() override {
        device_->Bind();
        glDeleteTextures(1, &texture_);
        glDeleteBuffers(1, &vbo_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteProgram(program_);
        device_->Release();
    }
    void Clear() override {
        device_->Bind();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void Draw(const float* rects, int count) override {
        device_->Bind();
        glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program_);
        glUniform2f(glGetUniformLocation(program_, "uSize"), width_, height_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glBindSampler(0, 0);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        GLintptr at = 0;
        for (int i = 0; i < count; ++i) {
            const float* r = rects + 4 * i;
            const float v[16] = {r[0],        r[1],        0, 0, r[0] + r[2], r[1],        1, 0,
                                 r[0] + r[2], r[1] + r[3], 1, 1, r[0],        r[1] + r[3], 0, 1};
            if (at + static_cast<GLintptr>(sizeof(v)) > (1 << 20)) {
                glBufferData(GL_ARRAY_BUFFER, 1 << 20, nullptr, GL_STREAM_DRAW);
                at = 0;
            }
            glBufferSubData(GL_ARRAY_BUFFER, at, sizeof(v), v);
            glDrawArrays(GL_TRIANGLE_FAN, static_cast<GLint>(at / 16), 4);
            at += sizeof(v);
        }
    }
    void Present() override { device_->PresentNow(); }

private:
    GlDevice* device_;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, texture_ = 0;
    float width_ = 0, height_ = 0;
};

} // namespace

std::unique_ptr<PlainGlQuads> CreatePlainGlQuads(IDirect3DDevice9* device) {
    auto* gl = dynamic_cast<GlDevice*>(device);
    if (!gl) {
        return nullptr;
    }
    return std::make_unique<PlainQuadsImpl>(gl);
}

} // namespace platform::d3d
