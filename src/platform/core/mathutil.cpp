/*
 * Converts rotations between Euler degrees and quaternions, and supplies clamped scalar, angle,
 * colour and integer helpers. Both Euler functions rely on the same order, Ry * Rx * Rz, so a
 * change to one must be matched in the other. No state is kept between calls, and degenerate input
 * such as a zero direction or an empty range gets a fixed result.
 */
#include "platform/core/mathutil.h"

#include <cmath>
#include <limits>

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtx/quaternion.hpp>

namespace platform {

glm::quat EulerToQuat(const glm::vec3& d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Applied to a vector, this turns about z first, then x, then y.
    return qy * qx * qz;
}

// fmod keeps the sign, so -90 becomes 270. Rounding noise such as -0.0001 would become 359.9999,
// which the last test turns into 0.
static float Wrap360(float a) {
    a = std::fmod(a, 360.f);
    if (a < 0) a += 360.f;
    if (a >= 359.9995f) a = 0.f;
    return a;
}

glm::vec3 QuatToEuler(const glm::quat& qIn) {
    glm::quat q = glm::normalize(qIn);
    // Rotation matrix of q = Ry * Rx * Rz; read the angles back from its entries.
    glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]
    float sx = -m[2][1];
    // Rounding can push the entry just past 1, where asin gives NaN.
    sx = std::clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    // Both atan2 pairs are scaled by cos x, which nears zero from about 89.7 degrees of pitch, so
    // their angles would be noise.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put all of the remaining turn into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    glm::vec3 f = forward / len;
    glm::vec3 r = glm::cross(up, f);
    // With up parallel to forward the cross product vanishes, so world z stands in, and x if
    // forward lies along z too. Forward and up both (0,1,0) give r = (-1,0,0) and u = (0,0,1).
    if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

// Lands exactly on the target once within maxDelta, so it never overshoots; a negative maxDelta
// moves away.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
float InverseLerp(float a, float b, float v) {
    return a == b ? 0.f : Clamp01((v - a) / (b - a));
}
// Signed shortest turn: from 350 to 10 the difference -340 becomes 20.
float DeltaAngle(float current, float target) {
    float d = std::fmod(target - current, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d < -180.f) d += 360.f;
    return d;
}

// Hue is in 0..1, and greys get hue 0. For (1, 0, 0.5) the red case gives -0.5 + 6 = 5.5, so h is
// about 0.917; HSVToRGB then picks sector 5 with f = 0.5 and returns the same colour.
void Color::RGBToHSV(const Color& c, float& h, float& s, float& v) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    v = mx;
    float d = mx - mn;
    s = mx > 0 ? d / mx : 0;
    if (d <= 0) {
        h = 0;
        return;
    }
    if (mx == c.r)
        h = (c.g - c.b) / d + (c.g < c.b ? 6.f : 0.f);
    else if (mx == c.g)
        h = (c.b - c.r) / d + 2.f;
    else
        h = (c.r - c.g) / d + 4.f;
    h /= 6.f;
}
Color Color::RGBToHSVColor(const Color& rgb) {
    Color o;
    RGBToHSV(rgb, o.r, o.g, o.b);
    o.a = rgb.a;
    return o;
}
Color Color::HSVToRGB(float h, float s, float v, float a) {
    h = h - std::floor(h);
    float i = std::floor(h * 6.f);
    float f = h * 6.f - i;
    float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    // A tiny negative hue can round up to exactly 1 when wrapped, making i 6; the modulo sends it
    // back to sector 0.
    switch (int(i) % 6) {
        case 0:
            return {v, t, p, a};
        case 1:
            return {q, v, p, a};
        case 2:
            return {p, v, t, a};
        case 3:
            return {p, q, v, a};
        case 4:
            return {t, p, v, a};
        default:
            return {v, p, q, a};
    }
}

int AddClamped(int a, int b) {
    int out = 0;
    // Addition overflows only when both operands share a sign, so b alone tells which limit was
    // crossed.
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return out;
}

int ToIntClamped(double v) {
    // NaN fails both range tests below, and casting it or an out-of-range double to int is
    // undefined. Values in range are truncated towards zero.
    if (std::isnan(v)) return 0;
    if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(v);
}

}  // namespace platform
