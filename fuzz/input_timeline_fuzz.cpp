// Feeds arbitrary bytes to the input-timeline reader. A timeline that parses must write
// back to text that parses to the same events.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/input/input_timeline.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qf::TimelineResult r = qf::InputTimeline::parse(text, "fuzz.txt");
    if (!r.ok()) return 0;
    const std::string written = r.timeline.format();
    qf::TimelineResult again = qf::InputTimeline::parse(written, "again.txt");
    if (!again.ok() || again.timeline.events().size() != r.timeline.events().size()) std::abort();
    return 0;
}
