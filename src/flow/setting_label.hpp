#pragma once
// Shows an on/off setting on its button: the label's text and, when given, the icon's
// sprite follow the setting, so the button says what the player chose.
#include <string>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class InterfaceImage;
class SpriteAsset;
class Text;

class SettingLabel : public Component {
public:
    Handle<Text> label;
    std::string onText;
    std::string offText;
    Handle<InterfaceImage> icon;  ///< optional
    Handle<SpriteAsset> onSprite;
    Handle<SpriteAsset> offSprite;

    static void describe(Fields<SettingLabel>& f);

    void Show(bool on);
    bool shown() const { return on_; }

private:
    bool on_ = true;
};

}  // namespace qf
