#pragma once
// Repeats another interface text's string, so one result can be shown on two pages.
#include <cstdint>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Text;

class MirrorText : public Component {
public:
    Handle<Text> source;  ///< the text whose string is repeated
    Handle<Text> target;  ///< the text that shows it

    static void describe(Fields<MirrorText>& f);
    void whenEnabled() override { copy(); }
    void everyFrame() override { copy(); }

private:
    void copy();
    uint32_t seen_ = 0;  // the source's revision last copied
};

}  // namespace qf
