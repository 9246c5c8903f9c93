/*
 * Builds the text forms of the engine's value types and the quaternion maths behind its rotations.
 * Each ToString turns its fields into fixed-decimal text with FormatFloat and hands them to
 * joined. The quaternion functions share one convention, products whose right-hand factor acts
 * first, so Euler, eulerAngles and both products must change together.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <random>

namespace engine {

std::string FormatFloat(float v, int decimals) {
    // The longest text made here, a negative float near 3.4e38 with five decimals, takes 46
    // characters; snprintf would cut a longer one.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    return buf;
}

namespace {
// Joins "open a, b, ... close" (appends, which keeps GCC 12's -Wrestrict quiet).
std::string joined(const char* open, std::initializer_list<std::string> parts, const char* close) {
    std::string out = open;
    bool first = true;
    for (const auto& p : parts) {
        if (!first) out.append(", ");
        out.append(p);
        first = false;
    }
    out.append(close);
    return out;
}
}  // namespace

std::string Vector2::ToString() const { return joined("(", {FormatFloat(x, 2), FormatFloat(y, 2)}, ")"); }

std::string Vector3::ToString() const {
    return joined("(", {FormatFloat(x, 2), FormatFloat(y, 2), FormatFloat(z, 2)}, ")");
}

std::string Quaternion::ToString() const {
    return joined("(", {FormatFloat(x, 5), FormatFloat(y, 5), FormatFloat(z, 5), FormatFloat(w, 5)}, ")");
}

std::string Color::ToString() const {
    return joined("RGBA(", {FormatFloat(r, 3), FormatFloat(g, 3), FormatFloat(b, 3), FormatFloat(a, 3)}, ")");
}

std::string Rect::ToString() const {
    return joined("(", {"x:" + FormatFloat(x, 2), "y:" + FormatFloat(y, 2), "width:" + FormatFloat(width, 2),
                        "height:" + FormatFloat(height, 2)}, ")");
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    const float d2r = 3.14159265358979f / 180.0f;
    // Half angles, because rotating a vector applies the quaternion twice, once on each side.
    float cx = std::cos(xDeg * d2r / 2), sx = std::sin(xDeg * d2r / 2);
    float cy = std::cos(yDeg * d2r / 2), sy = std::sin(yDeg * d2r / 2);
    float cz = std::cos(zDeg * d2r / 2), sz = std::sin(zDeg * d2r / 2);
    // Applied z, then x, then y.
    Quaternion qx{sx, 0, 0, cx}, qy{0, sy, 0, cy}, qz{0, 0, sz, cz};
    return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
    const float r2d = 180.0f / 3.14159265358979f;
    // Rounding can push the sine just past 1, where asin would give NaN.
    const float sx = std::clamp(2 * (w * x - y * z), -1.0f, 1.0f);
    float ex = std::asin(sx) * r2d;
    float ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y)) * r2d;
    float ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z)) * r2d;
    auto wrap = [](float a) {
        // fmod keeps the sign, so -30 stays -30 and then becomes 330.
        a = std::fmod(a, 360.0f);
        return a < 0 ? a + 360.0f : a;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(const Vector3& v) const {
    Quaternion p{v.x, v.y, v.z, 0};
    // Inverse only flips the vector part, so this is a pure rotation only for a unit quaternion.
    Quaternion r = (*this) * p * Inverse();
    return {r.x, r.y, r.z};
}

Vector3 RandomInsideUnitSphere() {
    // The fixed seed gives the same sequence of points in each run, shared by all callers.
    static std::mt19937 rng(12345);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    // Draws from the cube and rejects points outside the sphere, which keeps the spread even;
    // about half pass (pi/6).
    for (;;) {
        Vector3 p{d(rng), d(rng), d(rng)};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

}  // namespace engine
