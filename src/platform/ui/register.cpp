/*
 * Ties the interface's component classes and the sprite asset class to the names that asset data
 * gives as its type, so that a file of type "Sprite" is read into a SpriteAsset.
 */
#include "platform/ui/register.hpp"

#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/interface_mask.hpp"
#include "platform/ui/rect_area.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/ui/text.hpp"

namespace qf {

void registerInterfaceTypes() {
    registerType<Canvas>("Canvas");
    registerType<RectArea>("RectArea");
    registerType<SpriteAsset>("Sprite");
    registerType<InterfaceImage>("Image");
    registerType<Text>("Text");
    registerType<WorldText>("WorldText");
    registerType<Button>("Button");
    registerType<InterfaceMask>("InterfaceMask");
}

}  // namespace qf
