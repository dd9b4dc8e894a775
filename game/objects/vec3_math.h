#pragma once
// Vector helpers of the game objects: sums, scaling and lengths of render::Vec3 in single
// precision. Unit() never divides by a zero length: the zero vector stays zero.

#include "render/matrix4x4.h"
#include "render/render_types.h"

namespace game::ingame::objects {

using renderengine::render::Vec3;

inline Vec3 Add(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Vec3 Sub(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vec3 Scale(const Vec3& v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}

inline float LengthSquared(const Vec3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

inline float Length(const Vec3& v) {
    return renderengine::render::SqrtF(LengthSquared(v));
}

// v / |v|; the zero vector for a zero length.
inline Vec3 Unit(const Vec3& v) {
    const float length = Length(v);
    if (length == 0.0f) {
        return Vec3{};
    }
    return {v.x / length, v.y / length, v.z / length};
}

// Squared distance in the ground plane (y ignored).
inline float GroundDistanceSquared(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// v := v - 2 (v . n) n.
inline void Reflect(Vec3& v, const Vec3& n) {
    const float d = 2.0f * (v.x * n.x + v.y * n.y + v.z * n.z);
    v = {v.x - d * n.x, v.y - d * n.y, v.z - d * n.z};
}

} // namespace game::ingame::objects
