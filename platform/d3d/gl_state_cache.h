#pragma once
// What the OpenGL backend last told the driver: capabilities, blending, depth, masks, viewport,
// bindings. Each setter reaches GL only when the value differs from the one GL already has, so a
// device state applied again costs no driver call. Invalidate forgets everything, for when other
// code has changed GL behind the device's back.

#include "platform/d3d/gl_api.h"

#include <cstdint>

namespace platform::d3d {

class GlStateCache {
public:
    static constexpr int kUnits = 2;

    GlStateCache() { Invalidate(); }
    void Invalidate();

    void Enable(GLenum capability, bool on); // GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST
    void DepthFunc(GLenum func);
    void DepthMask(bool on);
    void DepthRange(float nearZ, float farZ);
    void StencilMask(GLuint mask);
    void BlendFunc(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha);
    void BlendEquation(GLenum rgb, GLenum alpha);
    void CullFace(GLenum face);
    void FrontFace(GLenum winding);
    void PolygonMode(GLenum mode);
    void ColorMask(bool r, bool g, bool b, bool a);
    void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    void Scissor(GLint x, GLint y, GLsizei width, GLsizei height);

    void UseProgram(GLuint program);
    void BindVertexArray(GLuint vao);
    // GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER (state of the bound vertex array) or GL_COPY_WRITE_BUFFER.
    void BindBuffer(GLenum target, GLuint buffer);
    void BindFramebuffer(GLenum target, GLuint framebuffer); // GL_DRAW_FRAMEBUFFER or GL_READ_FRAMEBUFFER
    void BindTexture(int unit, GLuint texture);              // GL_TEXTURE_2D of the unit
    // Binds the texture and makes its unit the active one, for calls that work on the bound texture.
    void EditTexture(int unit, GLuint texture);
    void BindSampler(int unit, GLuint sampler);

    // A deleted object's name may come back for a new object: bindings of it are forgotten.
    void ForgetTexture(GLuint texture);
    void ForgetBuffer(GLuint buffer);

    // Driver calls made through the cache since it was made (for tests and benchmarks).
    std::uint64_t Calls() const { return calls_; }

private:
    void ActiveTexture(int unit);

    static constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;
    std::uint32_t depthTest_, blend_, cullFace_, scissorTest_;
    std::uint32_t depthFunc_, depthMask_, stencilMask_, cullMode_, frontFace_, polygonMode_, colorMask_;
    std::uint32_t blend4_[4], equation_[2];
    bool depthRangeKnown_;
    float depthRange_[2];
    bool viewportKnown_, scissorKnown_;
    GLint viewport_[4], scissor_[4];
    std::uint32_t program_, vao_, arrayBuffer_, elementBuffer_, copyBuffer_, drawFramebuffer_,
        readFramebuffer_;
    std::uint32_t activeUnit_;
    std::uint32_t textures_[kUnits], samplers_[kUnits];
    std::uint64_t calls_ = 0;
};

} // namespace platform::d3d
