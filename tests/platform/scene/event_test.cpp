// Static events: list semantics, and changes made by handlers during a raise.
#include <gtest/gtest.h>

#include <functional>

#include "scene_fixture.hpp"

namespace qf::scenetest {
namespace {

using Calls = std::vector<std::string>;

struct Ear {
    std::string name;
    Calls* heard;
    void hear() { heard->push_back(name); }
    void shout() { heard->push_back(name + "!"); }
};

TEST(Event, SubscriptionList) {
    struct Case {
        const char* what;
        std::function<void(Event<>&, Ear& a, Ear& b)> setUp;
        Calls expected;
    };
    const Case cases[] = {
        {"raising an empty event does nothing", [](Event<>&, Ear&, Ear&) {}, {}},
        {"subscribing appends, in order", [](Event<>& e, Ear& a, Ear& b) {
             e.subscribe<&Ear::hear>(&b);
             e.subscribe<&Ear::hear>(&a);
         }, {"b", "a"}},
        {"duplicates each run", [](Event<>& e, Ear& a, Ear&) {
             e.subscribe<&Ear::hear>(&a);
             e.subscribe<&Ear::hear>(&a);
         }, {"a", "a"}},
        {"unsubscribing removes the last equal pair", [](Event<>& e, Ear& a, Ear& b) {
             e.subscribe<&Ear::hear>(&a);
             e.subscribe<&Ear::hear>(&b);
             e.subscribe<&Ear::hear>(&a);
             e.unsubscribe<&Ear::hear>(&a);
         }, {"a", "b"}},
        {"unsubscribing an absent pair does nothing", [](Event<>& e, Ear& a, Ear& b) {
             e.subscribe<&Ear::hear>(&a);
             e.unsubscribe<&Ear::hear>(&b);
             e.unsubscribe<&Ear::shout>(&a);
         }, {"a"}},
        {"another handler of the same subscriber is another pair", [](Event<>& e, Ear& a, Ear&) {
             e.subscribe<&Ear::shout>(&a);
             e.subscribe<&Ear::hear>(&a);
             e.unsubscribe<&Ear::shout>(&a);
         }, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls heard;
        Ear a{"a", &heard}, b{"b", &heard};
        Event<> e;
        c.setUp(e, a, b);
        e.raise();
        EXPECT_EQ(heard, c.expected);
    }
}

// A handler that changes the list and raises the same event again from inside the raise.
struct Meddler {
    Event<>* event;
    Ear* late;     // unsubscribed by the first hearing
    Ear* newcomer; // subscribed by the first hearing
    Calls* heard;
    bool meddled = false;
    void hear() {
        heard->push_back("m");
        if (std::exchange(meddled, true)) return;
        event->unsubscribe<&Ear::hear>(late);
        event->subscribe<&Ear::hear>(newcomer);
        event->raise();
    }
};

TEST(Event, NestedRaiseKeepsTheOuterSnapshot) {
    Calls heard;
    Event<> e;
    Ear b{"b", &heard}, c{"c", &heard};
    Meddler m{&e, &b, &c, &heard};
    e.subscribe<&Meddler::hear>(&m);
    e.subscribe<&Ear::hear>(&b);

    e.raise();
    // Outer raise: m, then b (still in its snapshot); the inner one sees the changed list.
    EXPECT_EQ(heard, (Calls{"m", "m", "c", "b"}));
    heard.clear();
    e.raise();
    EXPECT_EQ(heard, (Calls{"m", "c"}));
}

class EventHandlers : public SceneTest {
protected:
    Listener& listener(const char* name) { return world.addComponent<Listener>(world.createObject(name)); }
    Calls raise() {
        take();
        bell().raise();
        return take();
    }
};

TEST_F(EventHandlers, DeactivationDuringARaiseCountsFromTheNextRaise) {
    Listener& a = listener("A");
    Listener& b = listener("B");
    listener("C");
    a.deactivateOnHear = true;
    a.deactivateTarget = world.find("/C");
    b.deactivateOnHear = true;  // its own object

    EXPECT_EQ(raise(), (Calls{"A.heard", "B.heard", "C.heard"}));
    EXPECT_FALSE(world.find("/B")->activeSelf());
    EXPECT_FALSE(world.find("/C")->activeSelf());
    EXPECT_EQ(raise(), (Calls{"A.heard"}));
    EXPECT_EQ(bell().subscriberCount(), 1u);
}

TEST_F(EventHandlers, AComponentCreatedByAHandlerHearsFromTheNextRaise) {
    SceneObject& tpl = world.createTemplateRoot("Echo");
    world.addComponent<Listener>(tpl);
    listener("A").copyOnHear = &tpl;
    listener("B");

    EXPECT_EQ(raise(), (Calls{"A.heard", "B.heard"}));
    ASSERT_NE(world.find("/A+"), nullptr);
    EXPECT_EQ(raise(), (Calls{"A.heard", "B.heard", "A+.heard"}));
}

TEST_F(EventHandlers, ADestroyedSubscriberIsNeverCalled) {
    // B forgets to unsubscribe when it dies: the raise must not call through a dead pointer.
    struct Forgetful : Component {
        static void describe(Fields<Forgetful>&) {}
        void whenEnabled() override { bell().subscribe<&Forgetful::hear>(this); }
        void hear() { calls().push_back("forgetful"); }
    };
    registerType<Forgetful>("Forgetful");
    listener("A");
    SceneObject& b = world.createObject("B");
    world.addComponent<Forgetful>(b);
    EXPECT_EQ(raise(), (Calls{"A.heard", "forgetful"}));
    world.destroy(b);
    world.runFrame(frameTime);
    EXPECT_EQ(raise(), (Calls{"A.heard"}));
}

}  // namespace
}  // namespace qf::scenetest
