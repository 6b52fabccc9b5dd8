// Objects hidden at moments of the level flow.
#include "../support/raise_event.hpp"
#include "flow_fixture.hpp"

#include "flow/remove_on_trigger_enter.hpp"

namespace qf::flowtest {
namespace {

// Checks that objects hide themselves when the level is prepared, when it ends, or when something
// on a chosen layer enters their trigger. One scene holds an object for each case, plus two bodies
// on different layers. The event tests also count subscribers, since a toggle listens only while
// its object is active.
class TogglesTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        library->loadSceneText(R"({"objects": [
            {"name": "OnPrepare", "components": [{"type": "DisableOnPrepareLevel"}]},
            {"name": "OnEnd", "active": false, "components": [{"type": "DisableOnLevelEnd"}]},
            {"name": "Pickup", "components": [{"type": "RemoveOnTriggerEnter", "fields": {"collisionLayer": ["Player"]}}]},
            {"name": "Drone", "layer": "Player"},
            {"name": "Rock", "layer": "Ground"}]})",
                               "toggles.json");
    }
    // The path must name an object of the scene, as the result is dereferenced at once; inactive
    // objects are found too.
    SceneObject& at(std::string_view path) { return *world->find(path); }
};

TEST_F(TogglesTest, PreparationHidesOnceAndUnsubscribes) {
    RaiseCounter later((*world).events<GameManagerEvents>().OnPrepareLevel);  // subscribed after the toggle
    raiseAsOwner((*world).events<GameManagerEvents>().OnPrepareLevel);
    EXPECT_FALSE(at("/OnPrepare").activeSelf());
    EXPECT_EQ(later.count, 1);  // the raise went on over the others
    // The one subscriber left is the counter above; the toggle dropped its own subscription while
    // the event was being raised.
    EXPECT_EQ((*world).events<GameManagerEvents>().OnPrepareLevel.subscriberCount(), 1u);
    raiseAsOwner((*world).events<GameManagerEvents>().OnPrepareLevel);
    EXPECT_FALSE(at("/OnPrepare").activeSelf());
}

TEST_F(TogglesTest, AnObjectInactiveAtTheLevelEndHidesOnlyAtTheNextOne) {
    EXPECT_EQ((*world).events<GameManagerEvents>().OnLevelEnd.subscriberCount(), 0u);
    // Nobody listens yet, so this raise is lost and is not made up for when the object is
    // activated.
    raiseAsOwner((*world).events<GameManagerEvents>().OnLevelEnd);
    at("/OnEnd").setActive(true);
    EXPECT_TRUE(at("/OnEnd").activeSelf());
    // Activation subscribed the toggle, so this raise hides the object and brings the count back
    // to zero.
    raiseAsOwner((*world).events<GameManagerEvents>().OnLevelEnd);
    EXPECT_FALSE(at("/OnEnd").activeSelf());
    EXPECT_EQ((*world).events<GameManagerEvents>().OnLevelEnd.subscriberCount(), 0u);
}

TEST_F(TogglesTest, TriggerHidesOnlyForItsLayers) {
    auto* remover = at("/Pickup").component<RemoveOnTriggerEnter>();
    Contact contact;
    // The contact is handed over directly, without physics; only the other object changes between
    // the calls, so its layer alone decides. Ground is not in the pickup's collisionLayer list,
    // Player is.
    contact.otherObject = &at("/Rock");
    remover->triggerEntered(contact);
    EXPECT_TRUE(at("/Pickup").activeSelf());
    contact.otherObject = &at("/Drone");
    remover->triggerEntered(contact);
    EXPECT_FALSE(at("/Pickup").activeSelf());
}

}  // namespace
}  // namespace qf::flowtest
