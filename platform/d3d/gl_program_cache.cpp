/*
 * Generates GLSL 3.30 programs that reproduce the two-stage fixed-function texture cascade and the
 * alpha test. MakeFixedFunctionKey reduces the device state and the draw's traits to a 20-byte
 * key, zeroing every field that would not change the generated code. VertexShaderSource and
 * FragmentShaderSource turn that key into source. For each enabled stage, StageCode emits one
 * block, built from ArgumentExpression and OperationExpression. GlProgramCache::Get compiles and
 * links each key's program once and keeps it in a map hashed over the key's bytes. When the same
 * key repeats, Get returns the last program without a lookup.
 */
#include "platform/d3d/gl_program_cache.h"

#include "platform/d3d/gl_state_cache.h"

#include <cstdio>
#include <cstring>

namespace platform::d3d {

namespace {

// The operations keep their D3DTEXTUREOP numbers (disable 1, select argument 1 is 2, select
// argument 2 is 3). The selectors are the D3DTA values found in an argument's low four bits.
constexpr std::uint8_t kOpDisable = 1;
constexpr std::uint8_t kOpSelectArg1 = 2;
constexpr std::uint8_t kOpSelectArg2 = 3;
constexpr std::uint8_t kSelectDiffuse = 0;
constexpr std::uint8_t kSelectCurrent = 1;
constexpr std::uint8_t kSelectTexture = 2;
constexpr std::uint8_t kSelectFactor = 3;

// The operations the stages carry out; every other one passes its first argument on.
std::uint8_t NormalOp(DWORD op) {
    // The other operations collapse to select argument 1, so keys and OperationExpression only
    // ever see these nine values.
    switch (op) {
    case 1:  // disable
    case 3:  // select argument 2
    case 4:  // modulate
    case 5:  // modulate 2x
    case 6:  // modulate 4x
    case 7:  // add
    case 8:  // add signed
    case 10: // subtract
        return static_cast<std::uint8_t>(op);
    default:
        return kOpSelectArg1;
    }
}

// Disable reads no argument, the two select operations read one each, and every other kept
// operation reads both.
bool UsesFirst(std::uint8_t op) {
    return op != kOpSelectArg2 && op != kOpDisable;
}

bool UsesSecond(std::uint8_t op) {
    return op != kOpSelectArg1 && op != kOpDisable;
}

// An argument: the selector in the low 4 bits, complement (16) and alpha replicate (32).
std::uint8_t Argument(DWORD arg) {
    // Bits above 32 are dropped. Any selector above 3 falls to the default in ArgumentExpression
    // and reads as zero.
    return static_cast<std::uint8_t>(arg & 0x3F);
}

int Select(std::uint8_t arg) {
    return arg & 15;
}

// The stage's operations and the arguments they read (the others zero, so equal stages share a key).
FixedFunctionKey::Stage MakeStage(const DWORD* ts) {
    // A default stage is all zeros, so a disabled stage returns with only colorOp set.
    FixedFunctionKey::Stage st;
    st.colorOp = NormalOp(ts[D3DTSS_COLOROP]);
    if (st.colorOp == kOpDisable) {
        return st;
    }
    // An argument the operation does not read stays zero. For example, two select-argument-1
    // stages whose argument 2 differs give equal keys and share a program.
    st.colorArg1 = UsesFirst(st.colorOp) ? Argument(ts[D3DTSS_COLORARG1]) : 0;
    st.colorArg2 = UsesSecond(st.colorOp) ? Argument(ts[D3DTSS_COLORARG2]) : 0;
    // A disabled alpha operation keeps the current alpha.
    st.alphaOp = NormalOp(ts[D3DTSS_ALPHAOP]);
    if (st.alphaOp != kOpDisable) {
        st.alphaArg1 = UsesFirst(st.alphaOp) ? Argument(ts[D3DTSS_ALPHAARG1]) : 0;
        st.alphaArg2 = UsesSecond(st.alphaOp) ? Argument(ts[D3DTSS_ALPHAARG2]) : 0;
    }
    return st;
}

// Whether an enabled stage reads an argument with the selector.
bool Reads(const FixedFunctionKey::Stage& st, int select) {
    // A disabled colour operation makes the whole stage read nothing, even when its alpha fields
    // were filled.
    if (st.colorOp == kOpDisable) {
        return false;
    }
    const bool color = (UsesFirst(st.colorOp) && Select(st.colorArg1) == select) ||
                       (UsesSecond(st.colorOp) && Select(st.colorArg2) == select);
    const bool alpha =
        st.alphaOp != kOpDisable && ((UsesFirst(st.alphaOp) && Select(st.alphaArg1) == select) ||
                                     (UsesSecond(st.alphaOp) && Select(st.alphaArg2) == select));
    return color || alpha;
}

// The complement is applied before alpha replicate, so both flags on the texture argument give
// vec4((vec4(1.0) - t0).a), which is one minus the texture's alpha in every channel.
std::string ArgumentExpression(std::uint8_t arg, int stage, const FixedFunctionKey::Stage& st, bool white) {
    std::string v;
    switch (Select(arg)) {
    case kSelectDiffuse:
        // Interpolating the same colour everywhere gives exactly that colour.
        v = white ? "vec4(1.0)" : "vColor";
        break;
    case kSelectCurrent:
        v = "current";
        break;
    case kSelectTexture:
        // A stage without a texture reads it as opaque white.
        v = st.textured ? (stage == 0 ? "t0" : "t1") : "vec4(1.0)";
        break;
    case kSelectFactor:
        v = "uTFactor";
        break;
    default:
        v = "vec4(0.0)";
        break;
    }
    if ((arg & 16) != 0) {
        v = "(vec4(1.0) - " + v + ")";
    }
    if ((arg & 32) != 0) {
        v = "vec4(" + v + ".a)";
    }
    return v;
}

// Every result is clamped to 0..1, except select and modulate, which cannot leave that range. For
// example, modulate 2x gives 0.6 * 0.7 * 2 = 0.84, while 0.8 * 0.9 * 2 = 1.44 clamps to 1. Add
// signed gives 0.3 + 0.4 - 0.5 = 0.2.
std::string OperationExpression(std::uint8_t op, const std::string& a1, const std::string& a2) {
    switch (op) {
    case 3:
        return a2;
    case 4:
        return "(" + a1 + " * " + a2 + ")";
    case 5:
        return "clamp(" + a1 + " * " + a2 + " * 2.0, 0.0, 1.0)";
    case 6:
        return "clamp(" + a1 + " * " + a2 + " * 4.0, 0.0, 1.0)";
    case 7:
        return "clamp(" + a1 + " + " + a2 + ", 0.0, 1.0)";
    case 8:
        return "clamp(" + a1 + " + " + a2 + " - 0.5, 0.0, 1.0)";
    case 10:
        return "clamp(" + a1 + " - " + a2 + ", 0.0, 1.0)";
    default:
        return a1;
    }
}

// Colour and alpha are both computed from the previous current before it is assigned, so an alpha
// argument that reads current sees the earlier stage's alpha. The braces give each stage its own
// rgb and alpha names.
std::string StageCode(const FixedFunctionKey::Stage& st, int stage, bool white) {
    auto arg = [&](std::uint8_t a) { return ArgumentExpression(a, stage, st, white); };
    std::string code = "    {\n        vec3 rgb = (" +
                       OperationExpression(st.colorOp, arg(st.colorArg1), arg(st.colorArg2)) + ").rgb;\n";
    if (st.alphaOp == kOpDisable) {
        code += "        float alpha = current.a;\n";
    } else {
        code += "        float alpha = (" +
                OperationExpression(st.alphaOp, arg(st.alphaArg1), arg(st.alphaArg2)) + ").a;\n";
    }
    code += "        current = vec4(rgb, alpha);\n    }\n";
    return code;
}

// MakeFixedFunctionKey stores only functions 1 to 7, and 1 is handled by discard. This leaves 7
// (greater-equal) as the only value reaching the default.
const char* CompareOperator(std::uint8_t func) {
    switch (func) {
    case 2:
        return "<";
    case 3:
        return "==";
    case 4:
        return "<=";
    case 5:
        return ">";
    case 6:
        return "!=";
    default:
        return ">=";
    }
}

} // namespace

// Comparing bytes is valid because the key has only uint8 fields, 20 bytes with no padding
// (checked by the static_assert), all initialised.
bool FixedFunctionKey::operator==(const FixedFunctionKey& other) const {
    return std::memcmp(this, &other, sizeof(*this)) == 0;
}

bool FixedFunctionKey::UsesTextureFactor() const {
    return Reads(stages[0], kSelectFactor) || Reads(stages[1], kSelectFactor);
}

// With diffuseWhite set, the stages read the constant vec4(1.0) instead, so no vColor input is
// needed.
bool FixedFunctionKey::UsesDiffuse() const {
    if (diffuseWhite) {
        return false;
    }
    const Stage& first = stages[0];
    // Stage 0 starts from the diffuse colour: its current is the diffuse, and a disabled stage 0
    // or alpha operation passes it on.
    return first.colorOp == kOpDisable || first.alphaOp == kOpDisable || Reads(first, kSelectDiffuse) ||
           Reads(first, kSelectCurrent) || Reads(stages[1], kSelectDiffuse);
}

FixedFunctionKey MakeFixedFunctionKey(const DeviceState& state, const DrawTraits& traits) {
    static_assert(sizeof(FixedFunctionKey) == 20, "the key is hashed and compared as bytes");
    FixedFunctionKey key;
    const bool pretransformed = traits.pretransformed;
    key.pretransformed = pretransformed ? 1 : 0;
    key.diffuseWhite = traits.diffuseWhite ? 1 : 0;
    key.stages[0] = MakeStage(state.stageStates[0]);
    // A disabled stage ends the cascade.
    key.stages[1].colorOp = kOpDisable;
    if (key.stages[0].colorOp != kOpDisable) {
        key.stages[1] = MakeStage(state.stageStates[1]);
    }
    for (int s = 0; s < 2; ++s) {
        FixedFunctionKey::Stage& st = key.stages[s];
        // A bound texture that no argument reads does not add a sampler. Centring applies only to
        // linear filtering of pre-transformed vertices.
        st.textured = traits.bound[s] && Reads(st, kSelectTexture) ? 1 : 0;
        st.centred = st.textured && pretransformed && traits.linear[s] ? 1 : 0;
    }
    // The texture transform is applied only to stage 0's coordinates. Stage 1 always uses vTex1 as
    // given.
    key.textureTransform =
        key.stages[0].textured && state.stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS] != D3DTTFF_DISABLE ? 1
                                                                                                        : 0;
    const DWORD func = state.renderStates[D3DRS_ALPHAFUNC];
    // An unknown function passes every fragment, as D3DCMP_ALWAYS does.
    if (state.renderStates[D3DRS_ALPHATESTENABLE] != 0 && func >= D3DCMP_NEVER && func < D3DCMP_ALWAYS) {
        key.alphaFunc = static_cast<std::uint8_t>(func);
    }
    return key;
}

std::string VertexShaderSource(const FixedFunctionKey& key) {
    std::string s = "#version 330 core\n"
                    "layout(location = 0) in vec4 aPos;\n"
                    "layout(location = 1) in vec4 aColor;\n"
                    "layout(location = 2) in vec2 aTex0;\n"
                    "layout(location = 3) in vec2 aTex1;\n"
                    "out vec4 vColor;\n"
                    "out vec2 vTex0;\n"
                    "out vec2 vTex1;\n";
    if (key.pretransformed) {
        s += "uniform vec4 uViewport;\n"
             "const float kEps = 1.0 / 256.0;\n";
    } else {
        s += "uniform mat4 uWvp;\n"
             "uniform vec2 uPixelShift;\n";
    }
    if (key.textureTransform) {
        s += "uniform mat4 uTexMatrix0;\n";
    }
    s += "void main() {\n";
    // uViewport holds x, y, width and height. Example with viewport (0, 0, 640, 480): the vertex
    // (0, 0) gives gx = 0.49609 and gy = 479.504, the top-left pixel with rows flipped to GL's
    // bottom-up order. Multiplying by w = 1/rhw is undone by GL's divide, but it keeps
    // interpolation perspective-correct.
    if (key.pretransformed) {
        // Pixel centres on integer coordinates, moved by just under half a pixel: an edge on a pixel
        // centre covers it on the top and left edges only.
        s += "    float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;\n"
             "    float gx = (aPos.x - uViewport.x) + 0.5 - kEps;\n"
             "    float gy = uViewport.w - (aPos.y - uViewport.y) - 0.5 + kEps;\n"
             "    vec3 ndc = vec3(gx / uViewport.z * 2.0 - 1.0, gy / uViewport.w * 2.0 - 1.0, aPos.z * 2.0 - "
             "1.0);\n"
             "    gl_Position = vec4(ndc * w, w);\n";
    } else {
        // The shift is scaled by c.w so it stays a fixed NDC offset after the divide. c.z = 2z - w
        // maps Direct3D's 0..w depth to GL's -w..w.
        s += "    vec4 c = uWvp * vec4(aPos.xyz, 1.0);\n"
             "    c.xy += uPixelShift * c.w;\n"
             "    c.z = 2.0 * c.z - c.w;\n"
             "    gl_Position = c;\n";
    }
    s += "    vColor = aColor;\n";
    // The third component, 1, adds the matrix's third row, because row-vector matrices are
    // uploaded as they are. That row is the translation row of a 2D texture transform.
    s += key.textureTransform ? "    vTex0 = (uTexMatrix0 * vec4(aTex0, 1.0, 0.0)).xy;\n"
                              : "    vTex0 = aTex0;\n";
    s += "    vTex1 = aTex1;\n"
         "}\n";
    return s;
}

std::string FragmentShaderSource(const FixedFunctionKey& key) {
    const FixedFunctionKey::Stage* st = key.stages;
    std::string s = "#version 330 core\n"
                    "out vec4 fragColor;\n";
    // vColor is declared only when some expression will name it. An unread varying is simply left
    // out.
    const bool diffuse = key.UsesDiffuse();
    const bool white = key.diffuseWhite != 0;
    if (diffuse) {
        s += "in vec4 vColor;\n";
    }
    for (int i = 0; i < 2; ++i) {
        if (st[i].textured) {
            s += i == 0 ? "in vec2 vTex0;\nuniform sampler2D uTex0;\n"
                        : "in vec2 vTex1;\nuniform sampler2D uTex1;\n";
        }
    }
    if (key.UsesTextureFactor()) {
        s += "uniform vec4 uTFactor;\n";
    }
    // Functions 2 to 7 compare against uAlphaRef. NEVER needs no reference value.
    if (key.alphaFunc > D3DCMP_NEVER) {
        s += "uniform float uAlphaRef;\n";
    }
    if (st[0].centred || st[1].centred) {
        // The vertex shader moves pre-transformed vertices a 256th of a pixel right and down, so
        // interpolated coordinates are read that far from the pixel centre: taken back here along
        // the coordinates' screen gradients, and nudged a 2048th of a texel forward, so that a texel
        // centre on a pixel centre is filtered from that texel alone.
        s += "const float kPixelShift = 1.0 / 256.0;\n"
             "vec2 Centred(vec2 uv, vec2 size) {\n"
             "    return uv - kPixelShift * (dFdx(uv) - dFdy(uv)) + (1.0 / 2048.0) / size;\n"
             "}\n";
    }
    s += "void main() {\n";
    // Stage 0's current colour is the diffuse colour.
    s += diffuse ? "    vec4 current = vColor;\n" : "    vec4 current = vec4(1.0);\n";
    // Both textures are sampled before the stage blocks, so either stage's arguments can name t0
    // or t1.
    for (int i = 0; i < 2; ++i) {
        if (!st[i].textured) {
            continue;
        }
        const std::string n = std::to_string(i);
        const std::string coords =
            st[i].centred ? "Centred(vTex" + n + ", vec2(textureSize(uTex" + n + ", 0)))" : "vTex" + n;
        s += "    vec4 t" + n + " = texture(uTex" + n + ", " + coords + ");\n";
    }
    if (st[0].colorOp != kOpDisable) {
        s += StageCode(st[0], 0, white);
        if (st[1].colorOp != kOpDisable) {
            s += StageCode(st[1], 1, white);
        }
    }
    // Alpha is compared on a 0..255 integer scale. With GREATER and a reference of 128, alpha 0.5
    // rounds to 128, which is not greater, so the fragment is discarded.
    if (key.alphaFunc == D3DCMP_NEVER) {
        s += "    discard;\n";
    } else if (key.alphaFunc != 0) {
        s += std::string("    if (!(floor(current.a * 255.0 + 0.5) ") + CompareOperator(key.alphaFunc) +
             " uAlphaRef)) discard;\n";
    }
    s += "    fragColor = current;\n"
         "}\n";
    return s;
}

// On failure the shader is deleted, 0 is returned, and the log (cut to 1024 bytes) is printed with
// the source.
GLuint CompileShader(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        std::fprintf(stderr, "d3d/gl: shader does not compile: %s\n%s\n", log, source);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// This is 64-bit FNV-1a over the key's 20 bytes, matching the byte comparison in operator==.
std::size_t GlProgramCache::KeyHash::operator()(const FixedFunctionKey& key) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&key);
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < sizeof(key); ++i) {
        h = (h ^ bytes[i]) * 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

GlProgramCache::~GlProgramCache() {
    Clear();
}

// last_ is reset so that Get cannot return a deleted program through the fast path.
void GlProgramCache::Clear() {
    for (auto& entry : programs_) {
        glDeleteProgram(entry.second->name);
    }
    programs_.clear();
    last_ = nullptr;
}

// lastKey_ is only trusted while last_ is set. A default key therefore cannot match before the
// first program exists.
GlProgram* GlProgramCache::Get(const FixedFunctionKey& key, GlStateCache& gl) {
    if (last_ != nullptr && key == lastKey_) {
        return last_;
    }
    auto found = programs_.find(key);
    if (found != programs_.end()) {
        lastKey_ = key;
        last_ = found->second.get();
        return last_;
    }
    const std::string vsSource = VertexShaderSource(key);
    const std::string fsSource = FragmentShaderSource(key);
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vsSource.c_str());
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fsSource.c_str());
    // GL ignores glDeleteShader(0), so this works whichever of the two failed.
    if (!vs || !fs) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return nullptr;
    }
    auto program = std::make_unique<GlProgram>();
    program->name = glCreateProgram();
    glAttachShader(program->name, vs);
    glAttachShader(program->name, fs);
    glLinkProgram(program->name);
    // The linked program keeps the shaders' code, so they are flagged for deletion immediately.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program->name, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::fprintf(stderr, "d3d/gl: shader program does not link\n");
        glDeleteProgram(program->name);
        return nullptr;
    }
    // A uniform the generated source does not declare gets -1, and glUniform calls with -1 do
    // nothing. Each location can therefore be set without checking which kind of program this is.
    auto loc = [&](const char* name) { return glGetUniformLocation(program->name, name); };
    program->wvp = loc("uWvp");
    program->pixelShift = loc("uPixelShift");
    program->viewport = loc("uViewport");
    program->texMatrix0 = loc("uTexMatrix0");
    program->textureFactor = loc("uTFactor");
    program->alphaRef = loc("uAlphaRef");
    // Going through the state cache keeps its record of the current program accurate. The sampler
    // units are set once here, because glUniform1i writes to the program that is current.
    gl.UseProgram(program->name);
    glUniform1i(loc("uTex0"), 0);
    glUniform1i(loc("uTex1"), 1);
    GlProgram* made = program.get();
    programs_.emplace(key, std::move(program));
    lastKey_ = key;
    last_ = made;
    return made;
}

} // namespace platform::d3d
