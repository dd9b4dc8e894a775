/*
 * Declares value types and constants first, then description structs, then abstract interfaces
 * whose methods each backend overrides. A caller gets an IDirect3D9 from Direct3DCreate9 and asks
 * it for a device with CreateDevice and a D3DPRESENT_PARAMETERS. It then makes textures, buffers
 * and state blocks through that device's Create* methods and drives rendering through the device's
 * Set*, Draw* and Present calls. The constants are plain DWORD values rather than enums, so they
 * can be OR'ed into flag words, used as table indices and read from asset data unchanged. An
 * object cannot be deleted through an interface pointer: IUnknown's destructor is protected, so
 * lifetime goes through AddRef and Release, which SafeRelease wraps.
 */
#pragma once
// Our own Direct3D 9 surface: the object, the device, buffers, textures, surfaces and state
// blocks, with the constants the render engine uses. Only what the engine calls is declared.
// The values of formats, states and flags are the documented Direct3D 9 values, since asset data
// stores some of them (texture formats, vertex formats).
//
// Two backends implement it (see platform/d3d/d3d_backend.h): OpenGL 3.3 for the game, and a
// recording device without any GL that tests run against. Objects are reference counted: every
// Create* hands out one reference, AddRef/Release count, and the last Release destroys.

#include "platform/sys/wintypes.h"

#include <cstddef>
#include <cstdint>

// HWND__ is left incomplete, so HWND is a pointer type of its own; a HANDLE or other void* does
// not convert to it without a cast, and only its address is ever passed around.
struct HWND__;
using HWND = HWND__*;
using HANDLE = void*;

// ---------------------------------------------------------------------------------------------
// Result codes.

constexpr HRESULT MakeD3DResult(unsigned code) {
    // Sets code into the low bits of a fixed base whose top bit, the HRESULT failure bit, is set.
    // MakeD3DResult(2156) gives 0x8876086C.
    return static_cast<HRESULT>(0x88760000u | code);
}

// Success is the plain S_OK, so a device call can be compared against D3D_OK or S_OK alike.
constexpr HRESULT D3D_OK = S_OK;
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeD3DResult(2072);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = MakeD3DResult(2073);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MakeD3DResult(2087);
constexpr HRESULT D3DERR_NOTFOUND = MakeD3DResult(2150);
constexpr HRESULT D3DERR_MOREDATA = MakeD3DResult(2151);
constexpr HRESULT D3DERR_DEVICELOST = MakeD3DResult(2152);
constexpr HRESULT D3DERR_DEVICENOTRESET = MakeD3DResult(2153);
constexpr HRESULT D3DERR_NOTAVAILABLE = MakeD3DResult(2154);
// This is also the result a vertex buffer Lock gives for a range past the end, per the comment on
// IDirect3DVertexBuffer9::Lock.
constexpr HRESULT D3DERR_INVALIDCALL = MakeD3DResult(2156);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeD3DResult(380);
constexpr HRESULT D3DERR_WASSTILLDRAWING = MakeD3DResult(540);

constexpr UINT D3D_SDK_VERSION = 32;
// Adapter numbers run from 0 to GetAdapterCount() - 1; this one is the first.
constexpr UINT D3DADAPTER_DEFAULT = 0;

// ---------------------------------------------------------------------------------------------
// Basic value types.

using D3DCOLOR = DWORD;

constexpr D3DCOLOR D3DCOLOR_ARGB(unsigned a, unsigned r, unsigned g, unsigned b) {
    // Puts alpha in the top byte and blue in the bottom one, masking each argument to 8 bits
    // first. D3DCOLOR_ARGB(0x80, 0x12, 0x34, 0x56) is 0x80123456, and a stray 0x1FF for red still
    // fills only the red byte, with 0xFF.
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}
constexpr D3DCOLOR D3DCOLOR_XRGB(unsigned r, unsigned g, unsigned b) {
    // Alpha is fixed at 0xFF, so D3DCOLOR_XRGB(255, 0, 0) is opaque red, 0xFFFF0000.
    return D3DCOLOR_ARGB(0xFF, r, g, b);
}

// Row-major 4 x 4 matrix for row vectors: a point p becomes p x M.
struct D3DMATRIX {
    // The anonymous struct and the array share storage, so _23 and m[1][2] are the same float.
    // With a point written as the row (x, y, z, 1), the fourth row _41 to _43 is added unscaled,
    // which is where a translation goes.
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};

struct D3DVECTOR {
    float x, y, z;
};

struct D3DRECT {
    // Corners rather than an origin and size; an array of these goes to Clear together with its
    // count.
    LONG x1, y1, x2, y2;
};

struct D3DVIEWPORT9 {
    // X, Y, Width and Height are in pixels of the render target, and MinZ and MaxZ give the depth
    // range that depth values are mapped into.
    DWORD X, Y, Width, Height;
    float MinZ, MaxZ;
};

struct D3DLOCKED_RECT {
    // Pitch is the byte distance from one row to the next, so pixel (x, y) starts at pBits + y *
    // Pitch + x * bytes per pixel; it need not equal width times bytes per pixel.
    INT Pitch;
    void* pBits;
};

// A palette entry; peFlags is the alpha of the entry.
struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};

// ---------------------------------------------------------------------------------------------
// Enumerations (plain 32-bit values, so asset data and flags can be stored and combined).

using D3DFORMAT = DWORD;
constexpr D3DFORMAT D3DFMT_UNKNOWN = 0;
constexpr D3DFORMAT D3DFMT_R8G8B8 = 20;
// Format names list channels from the most significant bits down. In A8R8G8B8, alpha is the top
// byte of each 32-bit pixel, the same layout D3DCOLOR_ARGB builds.
constexpr D3DFORMAT D3DFMT_A8R8G8B8 = 21;
constexpr D3DFORMAT D3DFMT_X8R8G8B8 = 22;
constexpr D3DFORMAT D3DFMT_R5G6B5 = 23;
constexpr D3DFORMAT D3DFMT_X1R5G5B5 = 24;
constexpr D3DFORMAT D3DFMT_A1R5G5B5 = 25;
constexpr D3DFORMAT D3DFMT_A4R4G4B4 = 26;
constexpr D3DFORMAT D3DFMT_R3G3B2 = 27;
constexpr D3DFORMAT D3DFMT_A8 = 28;
constexpr D3DFORMAT D3DFMT_A8R3G3B2 = 29;
constexpr D3DFORMAT D3DFMT_X4R4G4B4 = 30;
constexpr D3DFORMAT D3DFMT_A2B10G10R10 = 31;
constexpr D3DFORMAT D3DFMT_A8B8G8R8 = 32;
constexpr D3DFORMAT D3DFMT_X8B8G8R8 = 33;
constexpr D3DFORMAT D3DFMT_G16R16 = 34;
constexpr D3DFORMAT D3DFMT_A2R10G10B10 = 35;
constexpr D3DFORMAT D3DFMT_A16B16G16R16 = 36;
constexpr D3DFORMAT D3DFMT_A8P8 = 40;
// P8 holds one 8-bit palette index per texel. Per the comment on SetPaletteEntries, it is expanded
// through its palette at upload.
constexpr D3DFORMAT D3DFMT_P8 = 41;
constexpr D3DFORMAT D3DFMT_L8 = 50;
constexpr D3DFORMAT D3DFMT_A8L8 = 51;
constexpr D3DFORMAT D3DFMT_A4L4 = 52;
constexpr D3DFORMAT D3DFMT_V8U8 = 60;
constexpr D3DFORMAT D3DFMT_L6V5U5 = 61;
constexpr D3DFORMAT D3DFMT_X8L8V8U8 = 62;
constexpr D3DFORMAT D3DFMT_Q8W8V8U8 = 63;
constexpr D3DFORMAT D3DFMT_V16U16 = 64;
constexpr D3DFORMAT D3DFMT_A2W10V10U10 = 67;
constexpr D3DFORMAT D3DFMT_D16_LOCKABLE = 70;
constexpr D3DFORMAT D3DFMT_D32 = 71;
constexpr D3DFORMAT D3DFMT_D15S1 = 73;
// Depth formats name their bit split: D24S8 is 24 depth bits and 8 stencil bits in 32, and D24X8
// leaves the 8 bits unused.
constexpr D3DFORMAT D3DFMT_D24S8 = 75;
constexpr D3DFORMAT D3DFMT_D24X8 = 77;
constexpr D3DFORMAT D3DFMT_D24X4S4 = 79;
constexpr D3DFORMAT D3DFMT_D16 = 80;
constexpr D3DFORMAT D3DFMT_L16 = 81;
constexpr D3DFORMAT D3DFMT_D32F_LOCKABLE = 82;
constexpr D3DFORMAT D3DFMT_D24FS8 = 83;
constexpr D3DFORMAT D3DFMT_VERTEXDATA = 100;
// Index formats give CreateIndexBuffer and DrawIndexedPrimitiveUP the index size: 2 bytes for
// INDEX16 and 4 for INDEX32.
constexpr D3DFORMAT D3DFMT_INDEX16 = 101;
constexpr D3DFORMAT D3DFMT_INDEX32 = 102;
constexpr D3DFORMAT D3DFMT_Q16W16V16U16 = 110;
constexpr D3DFORMAT D3DFMT_R16F = 111;
constexpr D3DFORMAT D3DFMT_G16R16F = 112;
constexpr D3DFORMAT D3DFMT_A16B16G16R16F = 113;
constexpr D3DFORMAT D3DFMT_R32F = 114;
constexpr D3DFORMAT D3DFMT_G32R32F = 115;
constexpr D3DFORMAT D3DFMT_A32B32G32R32F = 116;
constexpr D3DFORMAT D3DFMT_CxV8U8 = 117;
// Four-character formats are in the device's byte order (first character least significant),
// the same as core::DeviceFourCC.
constexpr D3DFORMAT D3DFourCCFormat(char a, char b, char c, char d) {
    // Each character goes through std::uint8_t before it is widened, so a char above 0x7F on a
    // signed-char platform cannot sign-extend into the higher bytes. For D3DFMT_DXT1, 'D' is the
    // lowest byte and '1' the highest.
    return static_cast<D3DFORMAT>(static_cast<std::uint8_t>(a)) |
           (static_cast<D3DFORMAT>(static_cast<std::uint8_t>(b)) << 8) |
           (static_cast<D3DFORMAT>(static_cast<std::uint8_t>(c)) << 16) |
           (static_cast<D3DFORMAT>(static_cast<std::uint8_t>(d)) << 24);
}
// Asset data stores texture formats, so these four-character values must keep their character
// order.
constexpr D3DFORMAT D3DFMT_DXT1 = D3DFourCCFormat('D', 'X', 'T', '1');
constexpr D3DFORMAT D3DFMT_DXT2 = D3DFourCCFormat('D', 'X', 'T', '2');
constexpr D3DFORMAT D3DFMT_DXT3 = D3DFourCCFormat('D', 'X', 'T', '3');
constexpr D3DFORMAT D3DFMT_DXT4 = D3DFourCCFormat('D', 'X', 'T', '4');
constexpr D3DFORMAT D3DFMT_DXT5 = D3DFourCCFormat('D', 'X', 'T', '5');
constexpr D3DFORMAT D3DFMT_RGBG = D3DFourCCFormat('R', 'G', 'B', 'G');
constexpr D3DFORMAT D3DFMT_GRGB = D3DFourCCFormat('G', 'R', 'G', 'B');
constexpr D3DFORMAT D3DFMT_UYVY = D3DFourCCFormat('U', 'Y', 'V', 'Y');
constexpr D3DFORMAT D3DFMT_YUY2 = D3DFourCCFormat('Y', 'U', 'Y', '2');
constexpr D3DFORMAT D3DFMT_MULTI2_ARGB8 = D3DFourCCFormat('M', 'E', 'T', '1');

using D3DPOOL = DWORD;
// Pools go to the Create* calls and come back in the Pool field of the descriptions.
constexpr D3DPOOL D3DPOOL_DEFAULT = 0;
constexpr D3DPOOL D3DPOOL_MANAGED = 1;
constexpr D3DPOOL D3DPOOL_SYSTEMMEM = 2;
constexpr D3DPOOL D3DPOOL_SCRATCH = 3;

// Usage values are separate bits and combine; D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY is 0x208, kept
// in a description's Usage field.
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x10;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;
constexpr DWORD D3DUSAGE_AUTOGENMIPMAP = 0x400;

// Bits for the flags argument of the Lock and LockRect calls; they can be OR'ed together.
constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr DWORD D3DLOCK_NOSYSLOCK = 0x800;
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;
constexpr DWORD D3DLOCK_DONOTWAIT = 0x4000;
constexpr DWORD D3DLOCK_NO_DIRTY_UPDATE = 0x8000;

// Bits for Clear's flags. D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER is 3 and names colour and depth in
// one call.
constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// Flexible vertex format bits.
constexpr DWORD D3DFVF_XYZ = 0x002;
// An alternative to D3DFVF_XYZ for the position: vertices that are already in screen space and
// carry a reciprocal W.
constexpr DWORD D3DFVF_XYZRHW = 0x004;
// The position type spans bits 1 to 3 and bit 14 rather than single flags, so the FVF is masked
// before it is compared: (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZ.
constexpr DWORD D3DFVF_POSITION_MASK = 0x400E;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_PSIZE = 0x020;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
// The number of texture-coordinate sets is a 4-bit count, not a flag: (fvf & D3DFVF_TEXCOUNT_MASK)
// >> D3DFVF_TEXCOUNT_SHIFT turns D3DFVF_TEX2, 0x200, into 2.
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr DWORD D3DFVF_TEX0 = 0x000;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;

using D3DPRIMITIVETYPE = DWORD;
// In Direct3D 9 terms, n primitives take n vertices as a point list, 2n as a line list, n + 1 as a
// line strip, 3n as a triangle list and n + 2 as a triangle strip or fan.
constexpr D3DPRIMITIVETYPE D3DPT_POINTLIST = 1;
constexpr D3DPRIMITIVETYPE D3DPT_LINELIST = 2;
constexpr D3DPRIMITIVETYPE D3DPT_LINESTRIP = 3;
constexpr D3DPRIMITIVETYPE D3DPT_TRIANGLELIST = 4;
constexpr D3DPRIMITIVETYPE D3DPT_TRIANGLESTRIP = 5;
constexpr D3DPRIMITIVETYPE D3DPT_TRIANGLEFAN = 6;

using D3DTRANSFORMSTATETYPE = DWORD;
// Slots for SetTransform and GetTransform. D3DTS_TEXTURE0 + stage gives a stage's texture matrix,
// 16 to 23 for stages 0 to 7, while D3DTS_WORLD sits apart at 256.
constexpr D3DTRANSFORMSTATETYPE D3DTS_VIEW = 2;
constexpr D3DTRANSFORMSTATETYPE D3DTS_PROJECTION = 3;
constexpr D3DTRANSFORMSTATETYPE D3DTS_TEXTURE0 = 16;
constexpr D3DTRANSFORMSTATETYPE D3DTS_TEXTURE1 = 17;
constexpr D3DTRANSFORMSTATETYPE D3DTS_TEXTURE7 = 23;
constexpr D3DTRANSFORMSTATETYPE D3DTS_WORLD = 256;

using D3DRENDERSTATETYPE = DWORD;
// Every render state declared here is below kD3DRenderStateCount, the largest being 209, so each
// can index a state table directly.
constexpr D3DRENDERSTATETYPE D3DRS_ZENABLE = 7;
constexpr D3DRENDERSTATETYPE D3DRS_FILLMODE = 8;
constexpr D3DRENDERSTATETYPE D3DRS_SHADEMODE = 9;
constexpr D3DRENDERSTATETYPE D3DRS_ZWRITEENABLE = 14;
constexpr D3DRENDERSTATETYPE D3DRS_ALPHATESTENABLE = 15;
constexpr D3DRENDERSTATETYPE D3DRS_LASTPIXEL = 16;
constexpr D3DRENDERSTATETYPE D3DRS_SRCBLEND = 19;
constexpr D3DRENDERSTATETYPE D3DRS_DESTBLEND = 20;
constexpr D3DRENDERSTATETYPE D3DRS_CULLMODE = 22;
constexpr D3DRENDERSTATETYPE D3DRS_ZFUNC = 23;
constexpr D3DRENDERSTATETYPE D3DRS_ALPHAREF = 24;
constexpr D3DRENDERSTATETYPE D3DRS_ALPHAFUNC = 25;
constexpr D3DRENDERSTATETYPE D3DRS_DITHERENABLE = 26;
constexpr D3DRENDERSTATETYPE D3DRS_ALPHABLENDENABLE = 27;
constexpr D3DRENDERSTATETYPE D3DRS_FOGENABLE = 28;
constexpr D3DRENDERSTATETYPE D3DRS_SPECULARENABLE = 29;
constexpr D3DRENDERSTATETYPE D3DRS_FOGCOLOR = 34;
constexpr D3DRENDERSTATETYPE D3DRS_STENCILENABLE = 52;
constexpr D3DRENDERSTATETYPE D3DRS_TEXTUREFACTOR = 60;
constexpr D3DRENDERSTATETYPE D3DRS_CLIPPING = 136;
constexpr D3DRENDERSTATETYPE D3DRS_LIGHTING = 137;
constexpr D3DRENDERSTATETYPE D3DRS_AMBIENT = 139;
constexpr D3DRENDERSTATETYPE D3DRS_COLORVERTEX = 141;
constexpr D3DRENDERSTATETYPE D3DRS_NORMALIZENORMALS = 143;
constexpr D3DRENDERSTATETYPE D3DRS_POINTSIZE = 154;
constexpr D3DRENDERSTATETYPE D3DRS_COLORWRITEENABLE = 168;
constexpr D3DRENDERSTATETYPE D3DRS_BLENDOP = 171;
constexpr D3DRENDERSTATETYPE D3DRS_SCISSORTESTENABLE = 174;
constexpr D3DRENDERSTATETYPE D3DRS_SEPARATEALPHABLENDENABLE = 206;
constexpr D3DRENDERSTATETYPE D3DRS_SRCBLENDALPHA = 207;
constexpr D3DRENDERSTATETYPE D3DRS_DESTBLENDALPHA = 208;
constexpr D3DRENDERSTATETYPE D3DRS_BLENDOPALPHA = 209;
constexpr DWORD kD3DRenderStateCount = 256; // states are stored in tables of this size

using D3DTEXTURESTAGESTATETYPE = DWORD;
// The highest texture-stage state is D3DTSS_CONSTANT at 32, which is why the table size
// kD3DTextureStageStateCount is 33.
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_COLOROP = 1;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_COLORARG1 = 2;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_COLORARG2 = 3;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ALPHAOP = 4;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ALPHAARG1 = 5;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ALPHAARG2 = 6;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_TEXCOORDINDEX = 11;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_TEXTURETRANSFORMFLAGS = 24;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_COLORARG0 = 26;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ALPHAARG0 = 27;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_RESULTARG = 28;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_CONSTANT = 32;
constexpr DWORD kD3DTextureStageStateCount = 33;

using D3DSAMPLERSTATETYPE = DWORD;
// The highest sampler state named here is 10; the table size of 14 also leaves room for indices 11
// to 13.
constexpr D3DSAMPLERSTATETYPE D3DSAMP_ADDRESSU = 1;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_ADDRESSV = 2;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_ADDRESSW = 3;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_BORDERCOLOR = 4;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_MAGFILTER = 5;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_MINFILTER = 6;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_MIPFILTER = 7;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_MIPMAPLODBIAS = 8;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_MAXMIPLEVEL = 9;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_MAXANISOTROPY = 10;
constexpr DWORD kD3DSamplerStateCount = 14;

constexpr DWORD kD3DTextureStages = 8; // stages (and samplers) 0 to 7

// D3DTSS_COLOROP / D3DTSS_ALPHAOP values.
constexpr DWORD D3DTOP_DISABLE = 1;
// Values for each stage's D3DTSS_COLOROP and D3DTSS_ALPHAOP. The numbers are not contiguous, since
// 9 is not declared.
constexpr DWORD D3DTOP_SELECTARG1 = 2;
constexpr DWORD D3DTOP_SELECTARG2 = 3;
constexpr DWORD D3DTOP_MODULATE = 4;
constexpr DWORD D3DTOP_MODULATE2X = 5;
constexpr DWORD D3DTOP_MODULATE4X = 6;
constexpr DWORD D3DTOP_ADD = 7;
constexpr DWORD D3DTOP_ADDSIGNED = 8;
constexpr DWORD D3DTOP_SUBTRACT = 10;

// Texture arguments.
constexpr DWORD D3DTA_SELECTMASK = 0x0F;
constexpr DWORD D3DTA_DIFFUSE = 0x00;
constexpr DWORD D3DTA_CURRENT = 0x01;
constexpr DWORD D3DTA_TEXTURE = 0x02;
constexpr DWORD D3DTA_TFACTOR = 0x03;
constexpr DWORD D3DTA_SPECULAR = 0x04;
constexpr DWORD D3DTA_TEMP = 0x05;
constexpr DWORD D3DTA_COMPLEMENT = 0x10;
// These two modifiers combine with any source and with each other: COMPLEMENT takes one minus the
// value, and ALPHAREPLICATE copies alpha into all colour channels.
constexpr DWORD D3DTA_ALPHAREPLICATE = 0x20;

// D3DTSS_TEXTURETRANSFORMFLAGS values.
constexpr DWORD D3DTTFF_DISABLE = 0;
// The count is how many coordinates the texture matrix outputs. D3DTTFF_PROJECTED is a separate
// bit, so D3DTTFF_COUNT3 | D3DTTFF_PROJECTED is 259.
constexpr DWORD D3DTTFF_COUNT1 = 1;
constexpr DWORD D3DTTFF_COUNT2 = 2;
constexpr DWORD D3DTTFF_COUNT3 = 3;
constexpr DWORD D3DTTFF_COUNT4 = 4;
constexpr DWORD D3DTTFF_PROJECTED = 256;

// Values for D3DSAMP_ADDRESSU, V and W; the border mode takes its colour from D3DSAMP_BORDERCOLOR.
constexpr DWORD D3DTADDRESS_WRAP = 1;
constexpr DWORD D3DTADDRESS_MIRROR = 2;
constexpr DWORD D3DTADDRESS_CLAMP = 3;
constexpr DWORD D3DTADDRESS_BORDER = 4;

// Values for D3DSAMP_MAGFILTER, MINFILTER and MIPFILTER; as a mip filter, D3DTEXF_NONE means no
// mip level is chosen.
constexpr DWORD D3DTEXF_NONE = 0;
constexpr DWORD D3DTEXF_POINT = 1;
constexpr DWORD D3DTEXF_LINEAR = 2;
constexpr DWORD D3DTEXF_ANISOTROPIC = 3;

// Comparison functions for D3DRS_ZFUNC and D3DRS_ALPHAFUNC; the alpha test compares against
// D3DRS_ALPHAREF.
constexpr DWORD D3DCMP_NEVER = 1;
constexpr DWORD D3DCMP_LESS = 2;
constexpr DWORD D3DCMP_EQUAL = 3;
constexpr DWORD D3DCMP_LESSEQUAL = 4;
constexpr DWORD D3DCMP_GREATER = 5;
constexpr DWORD D3DCMP_NOTEQUAL = 6;
constexpr DWORD D3DCMP_GREATEREQUAL = 7;
constexpr DWORD D3DCMP_ALWAYS = 8;

// Factors for D3DRS_SRCBLEND and D3DRS_DESTBLEND, and for the alpha pair when
// D3DRS_SEPARATEALPHABLENDENABLE is on. SRCALPHA with INVSRCALPHA gives the usual alpha blend.
constexpr DWORD D3DBLEND_ZERO = 1;
constexpr DWORD D3DBLEND_ONE = 2;
constexpr DWORD D3DBLEND_SRCCOLOR = 3;
constexpr DWORD D3DBLEND_INVSRCCOLOR = 4;
constexpr DWORD D3DBLEND_SRCALPHA = 5;
constexpr DWORD D3DBLEND_INVSRCALPHA = 6;
constexpr DWORD D3DBLEND_DESTALPHA = 7;
constexpr DWORD D3DBLEND_INVDESTALPHA = 8;
constexpr DWORD D3DBLEND_DESTCOLOR = 9;
constexpr DWORD D3DBLEND_INVDESTCOLOR = 10;
constexpr DWORD D3DBLEND_SRCALPHASAT = 11;

// Operations for D3DRS_BLENDOP and D3DRS_BLENDOPALPHA. REVSUBTRACT takes destination minus source,
// the reverse of SUBTRACT.
constexpr DWORD D3DBLENDOP_ADD = 1;
constexpr DWORD D3DBLENDOP_SUBTRACT = 2;
constexpr DWORD D3DBLENDOP_REVSUBTRACT = 3;
constexpr DWORD D3DBLENDOP_MIN = 4;
constexpr DWORD D3DBLENDOP_MAX = 5;

// Values for D3DRS_CULLMODE; CW and CCW name the winding of the triangles that are removed.
constexpr DWORD D3DCULL_NONE = 1;
constexpr DWORD D3DCULL_CW = 2;
constexpr DWORD D3DCULL_CCW = 3;

// Values for D3DRS_ZENABLE.
constexpr DWORD D3DZB_FALSE = 0;
constexpr DWORD D3DZB_TRUE = 1;

// Values for D3DRS_FILLMODE, followed by the two for D3DRS_SHADEMODE.
constexpr DWORD D3DFILL_POINT = 1;
constexpr DWORD D3DFILL_WIREFRAME = 2;
constexpr DWORD D3DFILL_SOLID = 3;
constexpr DWORD D3DSHADE_FLAT = 1;
constexpr DWORD D3DSHADE_GOURAUD = 2;

using D3DSTATEBLOCKTYPE = DWORD;
// The type argument of CreateStateBlock; the comment on IDirect3DStateBlock9 says what D3DSBT_ALL
// records.
constexpr D3DSTATEBLOCKTYPE D3DSBT_ALL = 1;
constexpr D3DSTATEBLOCKTYPE D3DSBT_PIXELSTATE = 2;
constexpr D3DSTATEBLOCKTYPE D3DSBT_VERTEXSTATE = 3;

using D3DDEVTYPE = DWORD;
constexpr D3DDEVTYPE D3DDEVTYPE_HAL = 1;
constexpr D3DDEVTYPE D3DDEVTYPE_REF = 2;
constexpr D3DDEVTYPE D3DDEVTYPE_SW = 3;

using D3DRESOURCETYPE = DWORD;
// Answers from IDirect3DResource9::GetType, also found in the Type field of the descriptions.
constexpr D3DRESOURCETYPE D3DRTYPE_SURFACE = 1;
constexpr D3DRESOURCETYPE D3DRTYPE_TEXTURE = 3;
constexpr D3DRESOURCETYPE D3DRTYPE_VERTEXBUFFER = 6;
constexpr D3DRESOURCETYPE D3DRTYPE_INDEXBUFFER = 7;

using D3DMULTISAMPLE_TYPE = DWORD;
constexpr D3DMULTISAMPLE_TYPE D3DMULTISAMPLE_NONE = 0;

using D3DSWAPEFFECT = DWORD;
constexpr D3DSWAPEFFECT D3DSWAPEFFECT_DISCARD = 1;
constexpr D3DSWAPEFFECT D3DSWAPEFFECT_FLIP = 2;
constexpr D3DSWAPEFFECT D3DSWAPEFFECT_COPY = 3;

// Bits for D3DPRESENT_PARAMETERS::Flags.
constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
constexpr DWORD D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x2;
// Values for PresentationInterval: ONE waits for one vertical retrace per Present and IMMEDIATE
// does not wait. IMMEDIATE uses the top bit, so it cannot clash with a count.
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0x0;
constexpr UINT D3DPRESENT_INTERVAL_ONE = 0x1;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// Bits for CreateDevice's behaviorFlags; each is a separate bit, so they can be OR'ed together.
constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x2;
constexpr DWORD D3DCREATE_MULTITHREADED = 0x4;
constexpr DWORD D3DCREATE_PUREDEVICE = 0x10;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

// A bit of D3DCAPS9::DevCaps, tested with &.
constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;

// ---------------------------------------------------------------------------------------------
// Descriptions.

struct D3DPRESENT_PARAMETERS {
    // The description that CreateDevice and Reset take, through a non-const pointer.
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    // When EnableAutoDepthStencil is set, AutoDepthStencilFormat names one of the depth formats
    // above, such as D3DFMT_D24S8.
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

struct D3DADAPTER_IDENTIFIER9 {
    // The strings are written into these fixed arrays in place, so there is nothing for the caller
    // to free.
    char Driver[512];
    char Description[512];
    char DeviceName[32];
    DWORD VendorId;
    DWORD DeviceId;
    DWORD SubSysId;
    DWORD Revision;
};

// The capabilities the engine reads; the rest of the real structure is left out.
struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps;
    DWORD Caps2;
    DWORD Caps3;
    DWORD PresentationIntervals;
    DWORD DevCaps;
    DWORD PrimitiveMiscCaps;
    DWORD RasterCaps;
    DWORD ZCmpCaps;
    DWORD SrcBlendCaps;
    DWORD DestBlendCaps;
    DWORD AlphaCmpCaps;
    DWORD TextureCaps;
    DWORD TextureFilterCaps;
    DWORD TextureAddressCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxTextureBlendStages;
    DWORD MaxSimultaneousTextures;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;
    DWORD VertexShaderVersion;
    DWORD PixelShaderVersion;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    UINT Width;
    UINT Height;
};

struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

struct D3DINDEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
};

// ---------------------------------------------------------------------------------------------
// Interfaces.

struct IDirect3D9;
struct IDirect3DDevice9;

struct IUnknown {
    // AddRef and Release return the new count. The protected virtual destructor stops callers from
    // deleting an object themselves, while the last Release still destroys the whole derived
    // object.
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

struct IDirect3DResource9 : IUnknown {
    // GetType answers with one of the D3DRTYPE_ values.
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual D3DRESOURCETYPE GetType() = 0;
};

// Shaders are never made by the engine; the types exist so that null can be set.
struct IDirect3DVertexShader9 : IUnknown {};
struct IDirect3DPixelShader9 : IUnknown {};

struct IDirect3DSurface9 : IDirect3DResource9 {
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // rect null locks the whole surface. Rows are top first.
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

struct IDirect3DBaseTexture9 : IDirect3DResource9 {
    // Valid level arguments for the level calls run from 0 to this count minus 1.
    virtual DWORD GetLevelCount() = 0;
};

struct IDirect3DTexture9 : IDirect3DBaseTexture9 {
    // Level 0 is the full-size image, and each later level is a smaller mip.
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    // The surface holds a reference to its texture; release it when done.
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
    // The same locking as IDirect3DSurface9::LockRect, applied to one mip level at a time.
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
};

struct IDirect3DVertexBuffer9 : IDirect3DResource9 {
    // size 0 locks from offset to the end; a range past the end fails with D3DERR_INVALIDCALL.
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

struct IDirect3DIndexBuffer9 : IDirect3DResource9 {
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

// Records the whole device state (D3DSBT_ALL): render, texture-stage and sampler states,
// transforms, viewport, textures, FVF, stream 0, indices and the current palette.
struct IDirect3DStateBlock9 : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // Capture copies the device's current state into the block, and Apply writes it back onto the
    // device.
    virtual HRESULT Capture() = 0;
    virtual HRESULT Apply() = 0;
};

struct IDirect3DDevice9 : IUnknown {
    // D3D_OK, D3DERR_DEVICELOST (lost, cannot reset yet) or D3DERR_DEVICENOTRESET (reset now).
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT GetDirect3D(IDirect3D9** d3d) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
    // Takes new presentation parameters, the step that D3DERR_DEVICENOTRESET from
    // TestCooperativeLevel calls for.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
    // All four arguments null: present the whole back buffer to the device window.
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                            const void* dirtyRegion) = 0;

    // On success the out-pointer receives an object that carries one reference for the caller to
    // release, for instance with SafeRelease.
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE* shared) = 0;
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, HANDLE* shared) = 0;
    virtual HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) = 0;

    // Drawing calls go between BeginScene and EndScene.
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // count and rects list the rectangles to clear; z and stencil are the values written when the
    // D3DCLEAR_ZBUFFER and D3DCLEAR_STENCIL bits are set.
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;

    // state is one of the D3DTS_ slots, and the matrix follows the row-vector convention of
    // D3DMATRIX.
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    // stage runs from 0 to kD3DTextureStages - 1.
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;

    // 256 entries per palette; P8 textures are expanded through their palette at upload.
    virtual HRESULT SetPaletteEntries(UINT paletteNumber, const PALETTEENTRY* entries) = 0;
    virtual HRESULT GetPaletteEntries(UINT paletteNumber, PALETTEENTRY* entries) = 0;
    virtual HRESULT SetCurrentTexturePalette(UINT paletteNumber) = 0;
    virtual HRESULT GetCurrentTexturePalette(UINT* paletteNumber) = 0;

    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    // The D3DFVF_ bits describe the vertex layout of the bound stream and of the data passed to
    // the UP draws.
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT GetFVF(DWORD* fvf) = 0;
    // offset is the byte offset of the first vertex in the buffer, and stride the byte distance
    // between vertices.
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                    UINT stride) = 0;
    virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                    UINT* stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
    virtual HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) = 0;

    // startVertex is where the stream read begins, and primitiveCount follows the vertex rule
    // given with the D3DPT_ values.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    // Indices come from SetIndices, and each one is added to baseVertexIndex; minVertexIndex and
    // numVertices bound the vertices the indices reach.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                         UINT numVertices, UINT startIndex, UINT primitiveCount) = 0;
    // UP draws read vertices from caller memory instead of a stream source; vertexStride is the
    // byte size of one vertex.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                    UINT vertexStride) = 0;
    // indexFormat D3DFMT_INDEX16 or D3DFMT_INDEX32.
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                           UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                           const void* vertexData, UINT vertexStride) = 0;
};

struct IDirect3D9 : IUnknown {
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    // Capabilities of one adapter and device type, available before any device exists.
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    // focusWindow (or the parameters' hDeviceWindow) is the window drawn into; the OpenGL backend
    // makes a hidden window of its own when both are null.
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) = 0;
};

// Makes the Direct3D object of the current backend (platform/d3d/d3d_backend.h); null when the
// SDK version is not D3D_SDK_VERSION or the backend cannot start.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);

// Frees a COM-like pointer and nulls it.
template <typename T> inline void SafeRelease(T*& object) {
    // The pointer is taken by reference so the caller's own variable is cleared. A null pointer is
    // left alone, and the Release may be the last one, destroying the object.
    if (object) {
        object->Release();
        object = nullptr;
    }
}
