#pragma once
// The state dump after a run: every object of the world with its transform and the
// current value of every declared field, the store, the listener volume, and the haptics
// and analytics seen.
#include <string>
#include <vector>

#include "platform/kits/analytics.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/scene/world.hpp"
#include "platform/store/preference_store.hpp"

namespace qf {

class SessionTools;

struct DumpExtras {
    const PreferenceStore* store = nullptr;
    std::vector<HapticPattern> haptics;
    std::vector<AnalyticsEvent> analytics;
    float listenerVolume = 1;
    const SessionTools* tools = nullptr;  // their part of the dump, in the tools build
};

std::string dumpState(const World& world, const DumpExtras& extras);

}  // namespace qf
