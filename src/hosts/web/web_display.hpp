#pragma once
// The page's canvas as the display: a WebGL2 context, touch, mouse and key events, and the
// page's visibility. Browser only.
#include <memory>
#include <string>

#include "platform/backend/backend.hpp"

namespace qf {

std::unique_ptr<Display> openWebDisplay(const DisplayDesc& desc, std::string& error);

/// Set by the page's pagehide and hidden handlers: the next pump reports `suspending`.
void requestWebSuspend();

}  // namespace qf
