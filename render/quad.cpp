/*
 * Draws single quads straight from memory with DrawPrimitiveUP on the fixed-function pipeline.
 * RenderQuad2D takes four pretransformed screen vertices and draws over everything. RenderQuad3D
 * places its quad in the world from three angles and a position and rotates its texture
 * coordinates. Each quad owns a heap copy of its vertices. Both Render methods capture the device
 * state into the shared state block before changing anything and apply it afterwards.
 */
#include "render/quad.h"

#include "platform/d3d/d3d9.h"
#include "render/device_wrapper.h"
#include "render/render_device.h"
#include "render/texture.h"

#include <cstring>

namespace renderengine::render {

namespace {

constexpr DWORD kFvf2D = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kFvf2DTextured = kFvf2D | D3DFVF_TEX1;
constexpr DWORD kFvf3D = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD kFvf3DTextured = kFvf3D | D3DFVF_TEX1;

template <typename Vertex> std::uint8_t* CopyVertices(const Vertex (&vertices)[4]) {
    // The copy is owned by the quad and freed with delete[] in its destructor.
    auto* copy = new std::uint8_t[sizeof(vertices)];
    std::memcpy(copy, vertices, sizeof(vertices));
    return copy;
}

// Captures the whole device state into the shared state block; false when there is none.
bool CaptureState(RenderDevice* device) {
    DeviceStateHolder* holder = device->GetDeviceWrapper().GetStateHolder();
    if (holder == nullptr || !holder->EnsureStateBlock()) {
        return false;
    }
    holder->stateBlock->Capture();
    return true;
}

void ApplyState(RenderDevice* device) {
    DeviceStateHolder* holder = device->GetDeviceWrapper().GetStateHolder();
    if (holder != nullptr && holder->stateBlock != nullptr) {
        holder->stateBlock->Apply();
    }
}

// Blending and stage 0 as both quads set them.
void SetBlendAndStage0(IDirect3DDevice9* d, bool hasTexture) {
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Without a texture, colour and alpha both come from the vertex colour and stage 1 is turned
    // off. With one, texture and vertex colour are multiplied and stage 1 is left alone. The
    // choice follows the handle, independent of the vertex format.
    if (!hasTexture) {
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_CURRENT);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    } else {
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
}

} // namespace

Matrix4x4 PlacementMatrix(float angleX, float angleY, float angleZ, const Vec3& position) {
    Matrix4x4 world = Matrix4x4::Identity();
    // Each step multiplies the new matrix in front of the product so far, so the factors end up as
    // RotationZ, RotationX, RotationY, Translation.
    world = MultiplyMatrix(Translation(position), world);
    world = MultiplyMatrix(RotationY(angleY), world);
    world = MultiplyMatrix(RotationX(angleX), world);
    world = MultiplyMatrix(RotationZ(angleZ), world);
    return world;
}

// Both constructors pass a copy of the four vertices on, recording whether they carry texture
// coordinates.
RenderQuad2D::RenderQuad2D(const QuadVertex2D (&vertices)[4]) : RenderQuad2D(CopyVertices(vertices), false) {}

RenderQuad2D::RenderQuad2D(const QuadVertex2DTextured (&vertices)[4])
    : RenderQuad2D(CopyVertices(vertices), true) {}

RenderQuad2D::~RenderQuad2D() {
    delete[] vertices_;
}

void RenderQuad2D::Render(RenderDevice* device, TextureHandle* texture) {
    IDirect3DDevice9* d = device != nullptr ? device->GetD3DDevice() : nullptr;
    if (d == nullptr) {
        return;
    }
    const bool saved = CaptureState(device);
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    IDirect3DTexture9* d3dTexture = texture != nullptr ? texture->D3D() : nullptr;
    SetBlendAndStage0(d, d3dTexture != nullptr);
    // Depth testing is off, so the quad draws over whatever is on screen.
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetFVF(textured_ ? kFvf2DTextured : kFvf2D);
    if (d3dTexture != nullptr) {
        d->SetTexture(0, d3dTexture);
    }
    // A fan of two triangles over the four vertices, with the stride following the format chosen
    // above.
    d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices_,
                       textured_ ? sizeof(QuadVertex2DTextured) : sizeof(QuadVertex2D));
    // When no state could be captured, the settings above stay on the device.
    if (saved) {
        ApplyState(device);
    }
}

// Four zeroed, untextured 3D vertices.
RenderQuad3D::RenderQuad3D() : RenderQuad2D(new std::uint8_t[sizeof(QuadVertex3D) * 4](), false) {}

void RenderQuad3D::SetRotation(float degreesX, float degreesY, float degreesZ) {
    // Rotates the texture coordinates through the texture transform set in Render, not the quad
    // itself; the angles are converted from degrees.
    textureMatrix = MultiplyMatrix(MultiplyMatrix(RotationX(degreesX * kQuadDegreesToRadians),
                                                  RotationY(degreesY * kQuadDegreesToRadians)),
                                   RotationZ(degreesZ * kQuadDegreesToRadians));
}

void RenderQuad3D::Render(RenderDevice* device, TextureHandle* texture) {
    IDirect3DDevice9* d = device != nullptr ? device->GetD3DDevice() : nullptr;
    if (d == nullptr) {
        return;
    }
    // The state block brings back the device's transforms; the device's copy of the world
    // matrix is brought back with it, so later draws that read the copy see the true world.
    const Matrix4x4 previousWorld = device->world;
    const bool saved = CaptureState(device);
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    // The placement becomes the world matrix for this draw.
    device->SetWorld(PlacementMatrix(angleX, angleY, angleZ, position));
    IDirect3DTexture9* d3dTexture = texture != nullptr ? texture->D3D() : nullptr;
    SetBlendAndStage0(d, d3dTexture != nullptr);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    // Depth testing is on; depthWrite decides whether the quad writes depth.
    d->SetRenderState(D3DRS_ZWRITEENABLE, depthWrite);
    d->SetFVF(textured_ ? kFvf3DTextured : kFvf3D);
    if (d3dTexture != nullptr) {
        d->SetTexture(0, d3dTexture);
    }
    // The texture transform is on only around this draw and then reset to identity, so later draws
    // do not inherit the rotation even without a captured state.
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    d->SetTransform(D3DTS_TEXTURE0, textureMatrix.AsD3D());
    d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices_, sizeof(QuadVertex3D));
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    const Matrix4x4 identity = Matrix4x4::Identity();
    d->SetTransform(D3DTS_TEXTURE0, identity.AsD3D());
    if (saved) {
        ApplyState(device);
        // The world copy is restored only together with the state block; if capture failed, both
        // keep the placement.
        device->world = previousWorld;
    }
}

} // namespace renderengine::render
