/*
 * Recovers Euler angles in degrees from a rotation, which should have unit length.
 */
#include "netlib/NetValueTypes.h"

#include <algorithm>
#include <cmath>

namespace SimpleNetCore {

engine::Vector3 EulerAngles(const engine::Quaternion& q) {
    const double r2d = 180.0 / 3.14159265358979323846;
    double x = q.x, y = q.y, z = q.z, w = q.w;
    // Rounding can push the sine just past 1, where asin would return NaN.
    double sx = std::clamp(2 * (w * x - y * z), -1.0, 1.0);
    double ax = std::asin(sx);
    double ay = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
    double az = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
    auto norm = [&](double rad) {
        double d = std::fmod(rad * r2d, 360.0);
        if (d < 0) d += 360.0;
        // Folds tiny negative angles to 0: -0.0001 becomes 359.9999, then 0.
        if (d >= 359.9995) d = 0;
        return float(d);
    };
    return {norm(ax), norm(ay), norm(az)};
}

}  // namespace SimpleNetCore
