/*
 * Keeps the last setting shown and mirrors it to whichever of the label and icon exist.
 */
#include "flow/setting_label.hpp"

#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace qf {

void SettingLabel::describe(Fields<SettingLabel>& f) {
    f.set("label", &SettingLabel::label);
    f.set("onText", &SettingLabel::onText);
    f.set("offText", &SettingLabel::offText);
    f.set("icon", &SettingLabel::icon);
    f.set("onSprite", &SettingLabel::onSprite);
    f.set("offSprite", &SettingLabel::offSprite);
    f.state("on", &SettingLabel::on_);
}

void SettingLabel::Show(bool on) {
    on_ = on;
    // The state is recorded before this, so shown() is right even when label and icon are both
    // absent.
    if (Text* t = label.get()) t->setText(on ? onText : offText);
    if (InterfaceImage* i = icon.get()) i->sprite = on ? onSprite : offSprite;
}

}  // namespace qf
