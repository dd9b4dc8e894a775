// The plain OpenGL yardstick: one program per kind of drawing, buffers written with
// glBufferSubData, states set as a program of its own would set them.
#include "platform/d3d/gl_reference.h"

#include "platform/d3d/gl_device.h"

#include <cstdint>
#include <vector>

namespace platform::d3d {

namespace {

// Positions are back-buffer pixels with rows from the top, and uSize is the back-buffer size. For
// 640×480, (0, 0) maps to clip (-1, 1) and (640, 480) maps to (1, -1), all at depth 0.5.
const char* kQuadVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aTex;
uniform vec2 uSize;
out vec2 vTex;
void main() {
    gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0, 0.5, 1.0);
    vTex = aTex;
}
)";

const char* kQuadFragmentShader = R"(#version 330 core
in vec2 vTex;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vTex); }
)";

// c.z = 2z - w maps 0..1 depth to GL's -1..1, as the device's own programs do. The matrix is
// applied as matrix * vector.
const char* kMeshVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTex;
uniform mat4 uMatrix;
out vec4 vColor;
out vec2 vTex;
void main() {
    vec4 c = uMatrix * vec4(aPos, 1.0);
    c.z = 2.0 * c.z - c.w;
    gl_Position = c;
    vColor = aColor;
    vTex = aTex;
}
)";

const char* kMeshFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vTex;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vTex) * vColor; }
)";

// The shaders are deleted right after linking; the program keeps them.
GLuint Link(const char* vertexSource, const char* fragmentSource) {
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

// Each attribute takes the buffer bound to GL_ARRAY_BUFFER at this call and is recorded in the
// bound vertex array, so callers bind both first. GL_BGRA as the size reads the four colour bytes
// in D3DCOLOR's memory order and delivers them as RGBA.
void MeshAttributes() {
    const auto stride = static_cast<GLsizei>(sizeof(PlainGl::MeshVertex));
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(16));
    for (GLuint i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(i);
    }
}

class PlainGlImpl final : public PlainGl {
public:
    // The AddRef here is paired with the Release in the destructor, so the device outlives this
    // object. Every entry point calls Bind before touching GL.
    explicit PlainGlImpl(GlDevice* device) : device_(device) {
        device_->AddRef();
        device_->Bind();
        quadProgram_ = Link(kQuadVertexShader, kQuadFragmentShader);
        meshProgram_ = Link(kMeshVertexShader, kMeshFragmentShader);
        glGenVertexArrays(1, &quadVao_);
        glGenBuffers(1, &quadVbo_);
        glBindVertexArray(quadVao_);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
        // The quad buffer is 1 MiB, with 16 bytes per vertex: position x, y at offset 0 and
        // texture u, v at offset 8.
        glBufferData(GL_ARRAY_BUFFER, 1 << 20, nullptr, GL_STREAM_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glGenVertexArrays(1, &streamVao_);
        glGenBuffers(2, streamBuffers_);
        glBindVertexArray(streamVao_);
        glBindBuffer(GL_ARRAY_BUFFER, streamBuffers_[0]);
        glBufferData(GL_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
        // The element-array binding is part of streamVao_, so binding that vertex array later also
        // binds streamBuffers_[1] as the index buffer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamBuffers_[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
        MeshAttributes();
        std::vector<std::uint32_t> texels(64 * 64);
        for (std::size_t i = 0; i < texels.size(); ++i) {
            // Since 64 * row adds nothing below bit 6, this tests bit 3 of row + column, which
            // gives diagonal stripes 8 texels wide. Row 0 column 8 and row 4 column 4 are white,
            // while row 0 column 0 takes the other colour.
            texels[i] = ((i / 64 + i) & 8) ? 0xFFFFFFFFu : 0xFF4080C0u;
        }
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     texels.data());
        // With a single level and nearest filtering, the texture is complete without mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // The streamed meshes bind this sampler to unit 0. It replaces the texture's own nearest
        // filtering and clamps the coordinates.
        glGenSamplers(1, &linearSampler_);
        glSamplerParameteri(linearSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(linearSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(linearSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(linearSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The size is read once, here, and used for every later viewport and uSize.
        const D3DPRESENT_PARAMETERS& p = device_->PresentParameters();
        width_ = static_cast<float>(p.BackBufferWidth);
        height_ = static_cast<float>(p.BackBufferHeight);
    }
    ~PlainGlImpl() override {
        device_->Bind();
        for (const Mesh& mesh : meshes_) {
            glDeleteBuffers(2, mesh.buffers);
            glDeleteVertexArrays(1, &mesh.vao);
        }
        glDeleteTextures(1, &texture_);
        glDeleteSamplers(1, &linearSampler_);
        glDeleteBuffers(1, &quadVbo_);
        glDeleteBuffers(2, streamBuffers_);
        glDeleteVertexArrays(1, &quadVao_);
        glDeleteVertexArrays(1, &streamVao_);
        glDeleteProgram(quadProgram_);
        glDeleteProgram(meshProgram_);
        device_->Release();
    }
    // glClear honours the colour and depth masks and the scissor test, so they are reset first;
    // GlDevice's draws may have left them set. The clear then covers the whole target.
    void Clear(bool depth) override {
        device_->Bind();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0));
    }
    // Each rect is four floats (x, y, width, height in pixels) and becomes a 64-byte fan of four
    // vertices, the first at at/16. For example, the third rect is written at 128 and starts at
    // vertex 8. Past 1 MiB (16384 quads), the buffer is orphaned and restarted at 0, so earlier
    // draws need not finish.
    void Draw(const float* rects, int count) override {
        device_->Bind();
        glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(quadProgram_);
        glUniform2f(glGetUniformLocation(quadProgram_, "uSize"), width_, height_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Binding sampler 0 lets the texture's own nearest parameters apply.
        glBindSampler(0, 0);
        glBindVertexArray(quadVao_);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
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
    // The buffers are written once, and the returned index is the mesh's position in meshes_.
    // Every mesh added is drawn by each later DrawStaticMeshes.
    int AddStaticMesh(const MeshVertex* vertices, int vertexCount, const std::uint16_t* indices,
                      int indexCount) override {
        device_->Bind();
        Mesh mesh;
        mesh.indexCount = indexCount;
        glGenVertexArrays(1, &mesh.vao);
        glGenBuffers(2, mesh.buffers);
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(MeshVertex)), vertices,
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * 2), indices,
                     GL_STATIC_DRAW);
        MeshAttributes();
        meshes_.push_back(mesh);
        return static_cast<int>(meshes_.size()) - 1;
    }
    void DrawStaticMeshes(const float* matrix, Blend blend) override {
        BeginMeshes(matrix, blend, false);
        for (const Mesh& mesh : meshes_) {
            glBindVertexArray(mesh.vao);
            glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr);
        }
    }
    // The vertices and indices are appended to the two stream buffers, drawn with the depth test
    // on and the linear sampler.
    void DrawStreamedMesh(const float* matrix, const MeshVertex* vertices, int vertexCount,
                          const std::uint16_t* indices, int indexCount, Blend blend) override {
        BeginMeshes(matrix, blend, true);
        glBindSampler(0, linearSampler_);
        glBindVertexArray(streamVao_);
        glBindBuffer(GL_ARRAY_BUFFER, streamBuffers_[0]);
        const auto vertexBytes = static_cast<GLsizeiptr>(vertexCount * sizeof(MeshVertex));
        const auto indexBytes = static_cast<GLsizeiptr>(indexCount * 2);
        // Both buffers are orphaned together when either would overflow, so both cursors restart
        // at 0. The index buffer written here is the one bound through streamVao_.
        if (vertexAt_ + vertexBytes > kStreamBytes || indexAt_ + indexBytes > kStreamBytes) {
            glBufferData(GL_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
            vertexAt_ = indexAt_ = 0;
        }
        glBufferSubData(GL_ARRAY_BUFFER, vertexAt_, vertexBytes, vertices);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, indexAt_, indexBytes, indices);
        // The index offset is a byte position in the element buffer. The base vertex turns the
        // mesh's 16-bit indices into positions in the shared buffer, and vertexAt_ is always a
        // whole number of vertices. For example, after a first mesh of 100 vertices, the next
        // mesh's base vertex is 100.
        glDrawElementsBaseVertex(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(indexAt_),
                                 static_cast<GLint>(vertexAt_ / static_cast<GLsizeiptr>(sizeof(MeshVertex))));
        vertexAt_ += vertexBytes;
        indexAt_ += indexBytes;
    }
    void Present() override { device_->PresentNow(); }

private:
    static constexpr GLsizeiptr kStreamBytes = 1 << 20;
    struct Mesh {
        GLuint vao = 0;
        GLuint buffers[2] = {0, 0};
        GLsizei indexCount = 0;
    };

    // Every state the meshes rely on is set on each call. Depth writes stay off for both kinds,
    // and additive blending adds source times its alpha.
    void BeginMeshes(const float* matrix, Blend blend, bool depthTest) {
        device_->Bind();
        glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
        if (depthTest) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, blend == Blend::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(meshProgram_);
        glUniformMatrix4fv(glGetUniformLocation(meshProgram_, "uMatrix"), 1, GL_FALSE, matrix);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glBindSampler(0, 0);
    }

    GlDevice* device_;
    GLuint quadProgram_ = 0, meshProgram_ = 0, quadVao_ = 0, quadVbo_ = 0, streamVao_ = 0, texture_ = 0,
           linearSampler_ = 0;
    GLuint streamBuffers_[2] = {0, 0};
    GLsizeiptr vertexAt_ = 0, indexAt_ = 0;
    std::vector<Mesh> meshes_;
    float width_ = 0, height_ = 0;
};

} // namespace

// Null is returned for any device that is not a GlDevice.
std::unique_ptr<PlainGl> CreatePlainGl(IDirect3DDevice9* device) {
    auto* gl = dynamic_cast<GlDevice*>(device);
    if (!gl) {
        return nullptr;
    }
    return std::make_unique<PlainGlImpl>(gl);
}

} // namespace platform::d3d
