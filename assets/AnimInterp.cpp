/*
 * Holds the easing equations and picks one by its InterpType number. AnimInterp::Get turns the end
 * value into a change, looks the curve up in kCurves and calls it; the curves keep no state. Most
 * equations first scale t to 0..1, or to 0..2 for the in-out forms, whose two halves meet at 1.
 * Only linear clamps the time, so callers have to keep t within 0 and d for the others.
 */
#include "assets/AnimInterp.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
// Sets how far the Back curves swing past their ends: halfway through, inBack stands at about
// -0.088 of the change.
constexpr float kBack = 1.70158f;

using Curve = float (*)(float b, float c, float t, float d);

float linear(float b, float c, float t, float d) { return b + c * std::clamp(t / d, 0.0f, 1.0f); }

float inBack(float b, float c, float t, float d) {
    t /= d;
    return c * t * t * ((kBack + 1) * t - kBack) + b;
}
float outBack(float b, float c, float t, float d) {
    t = t / d - 1;
    return c * (t * t * ((kBack + 1) * t + kBack) + 1) + b;
}
float inOutBack(float b, float c, float t, float d) {
    // A larger factor than in the one-sided curves, since each half covers only half of the
    // change.
    const float s = kBack * 1.525f;
    t /= d / 2;
    if (t < 1) return c / 2 * (t * t * ((s + 1) * t - s)) + b;
    t -= 2;
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
}

float inQuad(float b, float c, float t, float d) {
    t /= d;
    return c * t * t + b;
}
float outQuad(float b, float c, float t, float d) {
    t /= d;
    return -c * t * (t - 2) + b;
}
float inOutQuad(float b, float c, float t, float d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t + b;
    t -= 1;
    return -c / 2 * (t * (t - 2) - 1) + b;
}

float inCubic(float b, float c, float t, float d) {
    t /= d;
    return c * t * t * t + b;
}
float outCubic(float b, float c, float t, float d) {
    t = t / d - 1;
    return c * (t * t * t + 1) + b;
}
float inOutCubic(float b, float c, float t, float d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t + 2) + b;
}

float inQuart(float b, float c, float t, float d) {
    t /= d;
    return c * t * t * t * t + b;
}
float outQuart(float b, float c, float t, float d) {
    t = t / d - 1;
    return -c * (t * t * t * t - 1) + b;
}
float inOutQuart(float b, float c, float t, float d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t + b;
    t -= 2;
    return -c / 2 * (t * t * t * t - 2) + b;
}

float inQuint(float b, float c, float t, float d) {
    t /= d;
    return c * t * t * t * t * t + b;
}
float outQuint(float b, float c, float t, float d) {
    t = t / d - 1;
    return c * (t * t * t * t * t + 1) + b;
}
float inOutQuint(float b, float c, float t, float d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t * t * t + 2) + b;
}

float inSine(float b, float c, float t, float d) { return -c * std::cos(t / d * (kPi / 2)) + c + b; }
float outSine(float b, float c, float t, float d) { return c * std::sin(t / d * (kPi / 2)) + b; }
float inOutSine(float b, float c, float t, float d) { return -c / 2 * (std::cos(kPi * t / d) - 1) + b; }

// The corrected forms: within 0.1 % of the exact ends.
float inExpo(float b, float c, float t, float d) {
    // At t = 0 the power is still 2^-10, about 0.001. Subtracting that share lets the curve start
    // at b without a jump.
    return t == 0 ? b : c * std::pow(2.0f, 10 * (t / d - 1)) + b - c * 0.001f;
}
float outExpo(float b, float c, float t, float d) {
    // The factor 1.001 makes up for the 2^-10 still missing near the end; the exact end is
    // returned directly.
    return t == d ? b + c : c * 1.001f * (1 - std::pow(2.0f, -10 * t / d)) + b;
}
float inOutExpo(float b, float c, float t, float d) {
    if (t == 0) return b;
    if (t == d) return b + c;
    t /= d / 2;
    if (t < 1) return c / 2 * std::pow(2.0f, 10 * (t - 1)) + b - c * 0.0005f;
    return c / 2 * 1.0005f * (2 - std::pow(2.0f, -10 * (t - 1))) + b;
}

// Four parabolas. The first reaches the full change at t = 1/2.75, as 7.5625 / 2.75² = 1; the
// others dip to 0.75, 0.9375 and 0.984375 of it and return to 1.
float outBounce(float b, float c, float t, float d) {
    t /= d;
    if (t < 1 / 2.75f) return c * (7.5625f * t * t) + b;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return c * (7.5625f * t * t + 0.75f) + b;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return c * (7.5625f * t * t + 0.9375f) + b;
    }
    t -= 2.625f / 2.75f;
    return c * (7.5625f * t * t + 0.984375f) + b;
}
// outBounce mirrored in both time and value.
float inBounce(float b, float c, float t, float d) { return c - outBounce(0, c, d - t, d) + b; }
float inOutBounce(float b, float c, float t, float d) {
    if (t < d / 2) return inBounce(0, c, t * 2, d) * 0.5f + b;
    return outBounce(0, c, t * 2 - d, d) * 0.5f + c * 0.5f + b;
}

// Out over the first half to the middle, in over the second.
template <Curve Out, Curve In>
float outIn(float b, float c, float t, float d) {
    // With b = 0 and c = 10, Out covers 0 to 5 and In covers 5 to 10, each at double speed over
    // its own half.
    if (t < d / 2) return Out(b, c / 2, t * 2, d);
    return In(b + c / 2, c / 2, t * 2 - d, d);
}

// Indexed by the InterpType value, so the order must match the enum. Quad has no out-in entry,
// unlike the other families.
constexpr Curve kCurves[] = {
    linear, linear,
    inBack, outBack, inOutBack, outIn<outBack, inBack>,
    inQuad, outQuad, inOutQuad,
    inCubic, outCubic, inOutCubic, outIn<outCubic, inCubic>,
    inQuart, outQuart, inOutQuart, outIn<outQuart, inQuart>,
    inQuint, outQuint, inOutQuint, outIn<outQuint, inQuint>,
    inSine, outSine, inOutSine, outIn<outSine, inSine>,
    inExpo, outExpo, inOutExpo, outIn<outExpo, inExpo>,
    outBounce, inBounce, inOutBounce, outIn<outBounce, inBounce>,
};
static_assert(sizeof(kCurves) / sizeof(kCurves[0]) == 33);

}  // namespace

float AnimInterp::Get(InterpType type, float b, float e, float t, float d) {
    if (d <= 0) return e;
    const auto i = static_cast<size_t>(type);
    // The unsigned cast turns a negative value into a huge one, so any number outside the table
    // falls back to linear.
    const Curve f = i < 33 ? kCurves[i] : linear;
    return f(b, e - b, t, d);
}
