#pragma once
// Scripted input for benchmarks, soak runs and allocation tests.
#include <string>

#include "platform/input/input_timeline.hpp"

namespace qf {

// Taps the start area, then holds the finger at the screen's centre for `hold` frames and
// releases it for `release` frames, over and over, until `frames`.
inline InputTimeline holdAndRelease(int frames, int hold = 20, int release = 20,
                                    std::string startArea = "/Base/Canvas/TapToPlay", Vec2 at = {270, 480}) {
    InputTimeline t;
    t.record(2, TimelineEvent::touchDownAt(std::move(startArea)));
    t.record(4, TimelineEvent::touchUp());
    for (int f = 10; f + hold < frames; f += hold + release) {
        t.record(f, TimelineEvent::touchDown(at));
        t.record(f + hold, TimelineEvent::touchUp());
    }
    return t;
}

}  // namespace qf
