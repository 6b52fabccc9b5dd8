// The hoop share shown at the level's end.
#include <gtest/gtest.h>

#include "../support/raise_event.hpp"
#include "hoops/drone_control.hpp"
#include "hoops/percentage_manager.hpp"
#include "hoops/register.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/text.hpp"

namespace qf {
namespace {

TEST(PercentageManager, ShowsTheShareOfHoopsPassedAsAWholePercentage) {
    registerEngineTypes();
    registerHoopsTypes();
    World world;
    SceneObject& o = world.createObject("Percentage");
    Text& text = world.addComponent<Text>(o);
    PercentageManager& counter = world.addComponent<PercentageManager>(o);
    counter.percentageText = &text;

    struct Case {
        int total, passed;
        const char* shown;
    } const cases[] = {
        {9, 9, "100%"}, {8, 1, "13%"},                               // 12.5 rounds away from zero
        {5, 0, "0%"},   {9, 7, "78%"}, {3, 1, "33%"}, {0, 0, "0%"},  // a level without hoops
        {0, 2, "0%"},
    };
    for (const Case& c : cases) {
        // One counter serves all the rows, so a count left over from an earlier row would show:
        // after the 9 of 9 row, 1 of 8 could not give 13%.
        counter.Prepare();
        // Set after Prepare, so the row's total stands whatever Prepare leaves in the field.
        counter.totalAmount = c.total;
        // Passes arrive as raised events, so the counter's own listening is tested too. In the
        // last row two passes meet a total of 0, and the text must still be 0%.
        for (int i = 0; i < c.passed; ++i) raiseAsOwner(world.events<DroneControlEvents>().OnHoopChecked);
        counter.LevelEnd();
        EXPECT_EQ(text.text(), c.shown) << c.passed << " of " << c.total;
    }
}

}  // namespace
}  // namespace qf
