/*
 * Keeps a copy of the OpenGL state last sent to the driver, so that each setter compares the new
 * value with the copy and calls GL only when they differ. Most slots hold a 32-bit value and start
 * as kUnknown, which no real setting here matches, so the first call after Invalidate always
 * reaches GL. Depth range, viewport and scissor use known flags instead. Texture bindings depend
 * on the active unit, which BindTexture switches only when a bind is needed. calls_ counts every
 * GL call made, so a texture bind can add two.
 */
#include "platform/d3d/gl_state_cache.h"

#include <cstring>
#include <initializer_list>

namespace platform::d3d {

namespace {

// Sets slot to value and says whether it changed.
bool Update(std::uint32_t& slot, std::uint32_t value) {
    // No GL call and no count when the value is unchanged.
    if (slot == value) {
        return false;
    }
    slot = value;
    return true;
}

} // namespace

void GlStateCache::Invalidate() {
    // The constructor relies on this too, as every slot must start as unknown.
    depthTest_ = blend_ = cullFace_ = scissorTest_ = kUnknown;
    depthFunc_ = depthMask_ = stencilMask_ = cullMode_ = frontFace_ = polygonMode_ = colorMask_ = kUnknown;
    for (std::uint32_t& v : blend4_) {
        v = kUnknown;
    }
    equation_[0] = equation_[1] = kUnknown;
    depthRangeKnown_ = viewportKnown_ = scissorKnown_ = false;
    program_ = vao_ = arrayBuffer_ = elementBuffer_ = copyBuffer_ = kUnknown;
    drawFramebuffer_ = readFramebuffer_ = activeUnit_ = kUnknown;
    for (int i = 0; i < kUnits; ++i) {
        textures_[i] = samplers_[i] = kUnknown;
    }
}

void GlStateCache::Enable(GLenum capability, bool on) {
    // The header lists four capabilities; any capability other than the first three is kept in the
    // scissor slot.
    std::uint32_t* slot = capability == GL_DEPTH_TEST  ? &depthTest_
                          : capability == GL_BLEND     ? &blend_
                          : capability == GL_CULL_FACE ? &cullFace_
                                                       : &scissorTest_;
    if (Update(*slot, on ? 1u : 0u)) {
        ++calls_;
        if (on) {
            glEnable(capability);
        } else {
            glDisable(capability);
        }
    }
}

void GlStateCache::DepthFunc(GLenum func) {
    if (Update(depthFunc_, func)) {
        ++calls_;
        glDepthFunc(func);
    }
}

void GlStateCache::DepthMask(bool on) {
    if (Update(depthMask_, on ? 1u : 0u)) {
        ++calls_;
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
}

// memcmp compares the float bits, so 0.0 and -0.0 count as different values and a NaN counts as
// equal to the same bits.
void GlStateCache::DepthRange(float nearZ, float farZ) {
    if (!depthRangeKnown_ || std::memcmp(&depthRange_[0], &nearZ, 4) != 0 ||
        std::memcmp(&depthRange_[1], &farZ, 4) != 0) {
        depthRangeKnown_ = true;
        depthRange_[0] = nearZ;
        depthRange_[1] = farZ;
        ++calls_;
        glDepthRange(nearZ, farZ);
    }
}

void GlStateCache::StencilMask(GLuint mask) {
    if (Update(stencilMask_, mask)) {
        ++calls_;
        glStencilMask(mask);
    }
}

void GlStateCache::BlendFunc(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha) {
    // All four factors are compared together, because one glBlendFuncSeparate call sets them all.
    if (blend4_[0] != srcRgb || blend4_[1] != dstRgb || blend4_[2] != srcAlpha || blend4_[3] != dstAlpha) {
        blend4_[0] = srcRgb;
        blend4_[1] = dstRgb;
        blend4_[2] = srcAlpha;
        blend4_[3] = dstAlpha;
        ++calls_;
        glBlendFuncSeparate(srcRgb, dstRgb, srcAlpha, dstAlpha);
    }
}

void GlStateCache::BlendEquation(GLenum rgb, GLenum alpha) {
    if (equation_[0] != rgb || equation_[1] != alpha) {
        equation_[0] = rgb;
        equation_[1] = alpha;
        ++calls_;
        glBlendEquationSeparate(rgb, alpha);
    }
}

void GlStateCache::CullFace(GLenum face) {
    if (Update(cullMode_, face)) {
        ++calls_;
        glCullFace(face);
    }
}

void GlStateCache::FrontFace(GLenum winding) {
    if (Update(frontFace_, winding)) {
        ++calls_;
        glFrontFace(winding);
    }
}

void GlStateCache::PolygonMode(GLenum mode) {
    if (Update(polygonMode_, mode)) {
        ++calls_;
        glPolygonMode(GL_FRONT_AND_BACK, mode);
    }
}

void GlStateCache::ColorMask(bool r, bool g, bool b, bool a) {
    // One bit per channel: r=1, g=2, b=4, a=8, so all four on gives 15. This never equals
    // kUnknown, so the first call after Invalidate always reaches GL.
    const std::uint32_t mask = (r ? 1u : 0u) | (g ? 2u : 0u) | (b ? 4u : 0u) | (a ? 8u : 0u);
    if (Update(colorMask_, mask)) {
        ++calls_;
        glColorMask(r ? GL_TRUE : GL_FALSE, g ? GL_TRUE : GL_FALSE, b ? GL_TRUE : GL_FALSE,
                    a ? GL_TRUE : GL_FALSE);
    }
}

void GlStateCache::Viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    // Without viewportKnown_, a viewport equal to whatever the array last held would never be sent
    // after Invalidate.
    if (!viewportKnown_ || viewport_[0] != x || viewport_[1] != y || viewport_[2] != width ||
        viewport_[3] != height) {
        viewportKnown_ = true;
        viewport_[0] = x;
        viewport_[1] = y;
        viewport_[2] = width;
        viewport_[3] = height;
        ++calls_;
        glViewport(x, y, width, height);
    }
}

void GlStateCache::Scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!scissorKnown_ || scissor_[0] != x || scissor_[1] != y || scissor_[2] != width ||
        scissor_[3] != height) {
        scissorKnown_ = true;
        scissor_[0] = x;
        scissor_[1] = y;
        scissor_[2] = width;
        scissor_[3] = height;
        ++calls_;
        glScissor(x, y, width, height);
    }
}

void GlStateCache::UseProgram(GLuint program) {
    if (Update(program_, program)) {
        ++calls_;
        glUseProgram(program);
    }
}

void GlStateCache::BindVertexArray(GLuint vao) {
    // Clearing the element slot makes the next element-buffer bind reach GL, whatever the new
    // vertex array has bound.
    if (Update(vao_, vao)) {
        ++calls_;
        glBindVertexArray(vao);
        // The element buffer binding belongs to the vertex array.
        elementBuffer_ = kUnknown;
    }
}

void GlStateCache::BindBuffer(GLenum target, GLuint buffer) {
    // GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER have their own slots; any other target shares
    // the copy slot.
    std::uint32_t& slot = target == GL_ARRAY_BUFFER           ? arrayBuffer_
                          : target == GL_ELEMENT_ARRAY_BUFFER ? elementBuffer_
                                                              : copyBuffer_;
    if (Update(slot, buffer)) {
        ++calls_;
        glBindBuffer(target, buffer);
    }
}

void GlStateCache::BindFramebuffer(GLenum target, GLuint framebuffer) {
    // Any target other than GL_READ_FRAMEBUFFER is recorded as the draw binding.
    std::uint32_t& slot = target == GL_READ_FRAMEBUFFER ? readFramebuffer_ : drawFramebuffer_;
    if (Update(slot, framebuffer)) {
        ++calls_;
        glBindFramebuffer(target, framebuffer);
    }
}

void GlStateCache::ActiveTexture(int unit) {
    if (Update(activeUnit_, static_cast<std::uint32_t>(unit))) {
        ++calls_;
        // Units count from GL_TEXTURE0, so unit 1 becomes GL_TEXTURE0 + 1.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    }
}

void GlStateCache::BindTexture(int unit, GLuint texture) {
    // glBindTexture acts on the active unit, so the unit is made active only when the binding
    // really changes. When it is already bound, the active unit may stay on another unit.
    if (textures_[unit] != texture) {
        ActiveTexture(unit);
        textures_[unit] = texture;
        ++calls_;
        glBindTexture(GL_TEXTURE_2D, texture);
    }
}

void GlStateCache::EditTexture(int unit, GLuint texture) {
    // The unit is made active first, because BindTexture skips that step when the texture is
    // already bound there, and later calls on the bound texture act on the active unit.
    ActiveTexture(unit);
    BindTexture(unit, texture);
}

void GlStateCache::BindSampler(int unit, GLuint sampler) {
    if (Update(samplers_[unit], sampler)) {
        ++calls_;
        // glBindSampler takes the unit number itself, so the active unit does not matter here.
        glBindSampler(static_cast<GLuint>(unit), sampler);
    }
}

void GlStateCache::ForgetTexture(GLuint texture) {
    // Every unit that holds the name is cleared, so that binding a new texture under the same name
    // reaches GL.
    for (std::uint32_t& t : textures_) {
        if (t == texture) {
            t = kUnknown;
        }
    }
}

void GlStateCache::ForgetBuffer(GLuint buffer) {
    for (std::uint32_t* slot : {&arrayBuffer_, &elementBuffer_, &copyBuffer_}) {
        if (*slot == buffer) {
            *slot = kUnknown;
        }
    }
}

} // namespace platform::d3d
