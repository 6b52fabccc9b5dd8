/*
 * Turns level events into a hoop share: preparing a level zeroes the count, each checked hoop adds
 * one, and the level's end divides the count by totalAmount, stores the share and writes it to the
 * text.
 */
#include "hoops/percentage_manager.hpp"

#include <string>

#include "flow/game_manager.hpp"
#include "hoops/drone_control.hpp"
#include "platform/math/numeric.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/text.hpp"

namespace qf {

void PercentageManager::describe(Fields<PercentageManager>& f) {
    f.set("totalAmount", &PercentageManager::totalAmount).atLeast(0);
    f.set("currentChecked", &PercentageManager::currentChecked).atLeast(0);
    f.set("percentageText", &PercentageManager::percentageText);
    f.state("percentage", &PercentageManager::percentage_);
}

void PercentageManager::whenEnabled() {
    listen<&PercentageManager::Prepare>(world().events<GameManagerEvents>().OnPrepareLevel);
    listen<&PercentageManager::LevelEnd>(world().events<GameManagerEvents>().OnLevelEnd);
    listen<&PercentageManager::HoopChecked>(world().events<DroneControlEvents>().OnHoopChecked);
}

void PercentageManager::Prepare() {
    currentChecked = 0;
    percentage_ = 0;
}

void PercentageManager::LevelEnd() {
    // A level without hoops has no share to show; 0 reads better than "NaN%" or "Infinity%".
    percentage_ = totalAmount != 0 ? static_cast<float>(currentChecked) / static_cast<float>(totalAmount) : 0.0f;
    // With 3 of 4 hoops the share is 0.75 and the text gets 75 and a percent sign. Without a text
    // the share is still stored.
    if (Text* t = percentageText.get()) t->setText(formatF0(percentage_ * 100.0f) + "%");
}

}  // namespace qf
