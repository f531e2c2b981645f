#pragma once
// Angle and rotation helpers in the engine's convention: +x right, +y up, +z forward; Euler angles in
// degrees applied about z, then x, then y.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace platform {

glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);  // each angle in [0, 360)
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
float MoveTowards(float current, float target, float maxDelta);
float Lerp(float a, float b, float t);  // t clamped to 0..1
float InverseLerp(float a, float b, float v);
float Clamp01(float v);
float DeltaAngle(float current, float target);  // shortest signed difference in degrees
// a + b, held at the ends of int's range: counters read from an edited save may start at either end.
int AddClamped(int a, int b);
// A float to int, held inside int's range, NaN as 0: numbers from files may be anything.
int ToIntClamped(double v);

// Colours: RGBA floats, HDR allowed above 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static Color RGBToHSVColor(const Color& rgb);  // h, s, v in 0..1, alpha kept
    static Color HSVToRGB(float h, float s, float v, float a = 1.f);
    static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);
};

}  // namespace platform
