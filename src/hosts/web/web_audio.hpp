#pragma once
// Sound through the page's Web Audio context. Browser only.
#include <memory>
#include <string>

#include "platform/backend/backend.hpp"

namespace qf {

std::unique_ptr<AudioStream> openWebAudio(const AudioFormat& wanted, AudioPull pull, void* user, std::string& error);

}  // namespace qf
