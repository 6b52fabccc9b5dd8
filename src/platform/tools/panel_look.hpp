#pragma once
// The colours the panel's windows share.
#include <imgui.h>

namespace qf {

inline const ImVec4 kProblem{1.0f, 0.45f, 0.40f, 1};
inline const ImVec4 kDim{0.6f, 0.62f, 0.66f, 1};

}  // namespace qf
