/*
 * Registers the component and asset types of the level flow, pairing each C++ class with a text
 * name. One function does it all in a fixed order: the render types first, then the flow's own.
 */
#include "flow/register.hpp"

#include "flow/change_scene.hpp"
#include "flow/config_button.hpp"
#include "flow/configbtn.hpp"
#include "flow/disable_on_level_end.hpp"
#include "flow/disable_on_prepare_level.hpp"
#include "flow/frame_rate_limiter.hpp"
#include "flow/game_manager.hpp"
#include "flow/level_handler.hpp"
#include "flow/level_prefabs.hpp"
#include "flow/level_settings.hpp"
#include "flow/look_part.hpp"
#include "flow/player.hpp"
#include "flow/remove_on_trigger_enter.hpp"
#include "flow/scriptable_level_prefabs.hpp"
#include "flow/setting_label.hpp"
#include "flow/shop.hpp"
#include "flow/shop_item.hpp"
#include "flow/show_while_playing.hpp"
#include "flow/tap_to_play.hpp"
#include "platform/render/render_components.hpp"

namespace qf {

void registerFlowTypes() {
    // Level assets name materials, and the base interface scenes hold cameras and lights.
    registerRenderTypes();
    // The name is a separate string, so renaming a class leaves its registered name as it was
    // until the string is changed too; on these lines the two match. A new flow type needs its
    // header among the includes above and a line of its own here.
    registerType<ScriptableLevelPrefabs>("ScriptableLevelPrefabs");
    registerType<Player>("Player");
    registerType<ConfigButton>("ConfigButton");
    registerType<Configbtn>("Configbtn");
    registerType<GameManager>("GameManager");
    registerType<LevelPrefabs>("LevelPrefabs");
    registerType<LevelHandler>("LevelHandler");
    registerType<LevelSettings>("LevelSettings");
    registerType<TapToPlay>("TapToPlay");
    registerType<SettingLabel>("SettingLabel");
    registerType<ChangeScene>("ChangeScene");
    registerType<FrameRateLimiter>("FrameRateLimiter");
    registerType<DisableOnLevelEnd>("DisableOnLevelEnd");
    registerType<DisableOnPrepareLevel>("DisableOnPrepareLevel");
    registerType<RemoveOnTriggerEnter>("RemoveOnTriggerEnter");
    registerType<ShowWhilePlaying>("ShowWhilePlaying");
    registerType<Shop>("Shop");
    registerType<ShopItem>("ShopItem");
    registerType<LookPart>("LookPart");
}

}  // namespace qf
