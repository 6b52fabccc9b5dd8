#pragma once
#include <cmath>

#include "platform/math/mat4.hpp"

namespace qf {

// Inverse-transpose of the model's upper 3x3, so smooth normals survive non-uniform scale.
inline void normalMatrix(const Mat4& model, float out[9]) {
    const float a = model.at(0, 0), b = model.at(0, 1), c = model.at(0, 2);
    const float d = model.at(1, 0), e = model.at(1, 1), f = model.at(1, 2);
    const float g = model.at(2, 0), h = model.at(2, 1), i = model.at(2, 2);
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    if (std::abs(det) < 1e-12f) {
        for (int k = 0; k < 9; ++k) out[k] = (k % 4 == 0) ? 1.0f : 0.0f;
        return;
    }
    const float s = 1.0f / det;
    // Cofactor matrix / det is the inverse-transpose; stored column-major.
    out[0] = A * s;
    out[1] = B * s;
    out[2] = C * s;
    out[3] = -(b * i - c * h) * s;
    out[4] = (a * i - c * g) * s;
    out[5] = -(a * h - b * g) * s;
    out[6] = (b * f - c * e) * s;
    out[7] = -(a * f - c * d) * s;
    out[8] = (a * e - b * d) * s;
}

}  // namespace qf
