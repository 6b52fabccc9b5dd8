#include "hoops/mirror_text.hpp"

#include "platform/ui/text.hpp"

namespace qf {

void MirrorText::describe(Fields<MirrorText>& f) {
    f.set("source", &MirrorText::source);
    f.set("target", &MirrorText::target);
}

void MirrorText::copy() {
    const Text* from = source.get();
    Text* to = target.get();
    if (!from || !to) return;
    // Only on change: the target's revision then moves with the source's, not every frame.
    if (from->revision() == seen_ && to->text() == from->text()) return;
    seen_ = from->revision();
    to->setText(from->text());
}

}  // namespace qf
