// Static events: list semantics, and changes made by handlers during a raise.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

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
        {"subscribing appends, in order",
         [](Event<>& e, Ear& a, Ear& b) {
             e.subscribe<&Ear::hear>(&b);
             e.subscribe<&Ear::hear>(&a);
         },
         {"b", "a"}},
        {"duplicates each run",
         [](Event<>& e, Ear& a, Ear&) {
             e.subscribe<&Ear::hear>(&a);
             e.subscribe<&Ear::hear>(&a);
         },
         {"a", "a"}},
        {"unsubscribing removes the last equal pair",
         [](Event<>& e, Ear& a, Ear& b) {
             e.subscribe<&Ear::hear>(&a);
             e.subscribe<&Ear::hear>(&b);
             e.subscribe<&Ear::hear>(&a);
             e.unsubscribe<&Ear::hear>(&a);
         },
         {"a", "b"}},
        {"unsubscribing an absent pair does nothing",
         [](Event<>& e, Ear& a, Ear& b) {
             e.subscribe<&Ear::hear>(&a);
             e.unsubscribe<&Ear::hear>(&b);
             e.unsubscribe<&Ear::shout>(&a);
         },
         {"a"}},
        {"another handler of the same subscriber is another pair",
         [](Event<>& e, Ear& a, Ear&) {
             e.subscribe<&Ear::shout>(&a);
             e.subscribe<&Ear::hear>(&a);
             e.unsubscribe<&Ear::shout>(&a);
         },
         {"a"}},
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
    Ear* late;      // unsubscribed by the first hearing
    Ear* newcomer;  // subscribed by the first hearing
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

// Listens to an event (the bell unless told otherwise) in its enable moment; what it does on
// hearing and in its disable moment is up to the test.
class Reactor : public Component {
public:
    static void describe(Fields<Reactor>&) {}
    Event<>* event = &bell();
    int listens = 1;  // how often it listens in one enable moment
    std::function<void(Reactor&)> onHear;
    std::function<void(Reactor&)> onDisabled;
    void whenEnabled() override {
        for (int i = 0; i < listens; ++i) listen<&Reactor::hear>(*event);
    }
    void whenDisabled() override {
        if (onDisabled) onDisabled(*this);
    }
    void hear() {
        calls().push_back(object().name() + ".heard");
        if (onHear) onHear(*this);
    }
};

class Listening : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        registerType<Reactor>("Reactor");
    }
    Reactor& reactor(const char* name, SceneObject* parent = nullptr) {
        return world.addComponent<Reactor>(world.createObject(name, parent));
    }
    // A reactor whose object starts inactive, so the test can set it up before it listens.
    Reactor& dormantReactor(const char* name) {
        SceneObject& o = world.createObject(name);
        o.setActive(false);
        return world.addComponent<Reactor>(o);
    }
    Calls raise() {
        take();
        bell().raise();
        return take();
    }
    void destroyEverything() {
        for (SceneObject* r : std::vector<SceneObject*>(world.roots())) world.destroy(*r);
        world.runFrame(frameTime);
    }
};

TEST_F(Listening, EndsWithTheComponentAndStartsAgainOnceWhenEnabledAgain) {
    struct Case {
        const char* what;
        std::function<void(World&, Reactor&)> off;
        std::function<void(World&, Reactor&)> on;  // empty: there is no coming back
    };
    const Case cases[] = {
        {"disabled", [](World&, Reactor& a) { a.setEnabled(false); }, [](World&, Reactor& a) { a.setEnabled(true); }},
        {"its object deactivated", [](World&, Reactor& a) { a.object().setActive(false); },
         [](World&, Reactor& a) { a.object().setActive(true); }},
        {"its parent deactivated", [](World&, Reactor& a) { a.object().parent()->setActive(false); },
         [](World&, Reactor& a) { a.object().parent()->setActive(true); }},
        {"destroyed", [](World& w, Reactor& a) { w.destroy(a); }, {}},
        {"its object destroyed", [](World& w, Reactor& a) { w.destroy(a.object()); }, {}},
        {"its parent destroyed", [](World& w, Reactor& a) { w.destroy(*a.object().parent()); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bell().clear();
        SceneObject& parent = world.createObject("P");
        Reactor& a = reactor("A", &parent);
        reactor("B");
        EXPECT_EQ(raise(), (Calls{"A.heard", "B.heard"}));

        c.off(world, a);
        world.runFrame(frameTime);  // destruction is carried out at the end of a frame
        EXPECT_EQ(raise(), (Calls{"B.heard"}));
        EXPECT_EQ(bell().subscriberCount(), 1u);
        if (c.on) {
            // Each coming back subscribes once, after those enabled before it.
            for (int round = 0; round < 2; ++round) {
                c.on(world, a);
                EXPECT_EQ(raise(), (Calls{"B.heard", "A.heard"}));
                c.off(world, a);
                c.on(world, a);
                EXPECT_EQ(raise(), (Calls{"B.heard", "A.heard"}));
                c.off(world, a);
            }
        }
        destroyEverything();
        EXPECT_EQ(bell().subscriberCount(), 0u);
    }
}

TEST_F(Listening, ChangesMadeByAHandlerCountFromTheNextRaise) {
    // A hears first and acts on B, which comes after it in the list.
    struct Case {
        const char* what;
        bool bStartsDisabled;
        std::function<void(World&, Reactor& self, Reactor& b)> act;
        Calls first, second;
    };
    const Case cases[] = {
        {"disabling a later listener",
         false,
         [](World&, Reactor&, Reactor& b) { b.setEnabled(false); },
         {"A.heard", "B.heard"},
         {"A.heard"}},
        {"deactivating its object",
         false,
         [](World&, Reactor&, Reactor& b) { b.object().setActive(false); },
         {"A.heard", "B.heard"},
         {"A.heard"}},
        {"destroying it, which lasts till the frame ends",
         false,
         [](World& w, Reactor&, Reactor& b) { w.destroy(b); },
         {"A.heard", "B.heard"},
         {"A.heard"}},
        {"disabling itself",
         false,
         [](World&, Reactor& self, Reactor&) { self.setEnabled(false); },
         {"A.heard", "B.heard"},
         {"B.heard"}},
        {"enabling a listener",
         true,
         [](World&, Reactor&, Reactor& b) { b.setEnabled(true); },
         {"A.heard"},
         {"A.heard", "B.heard"}},
        {"listening once more",
         false,
         [](World&, Reactor& self, Reactor&) { self.listen<&Reactor::hear>(bell()); },
         {"A.heard", "B.heard"},
         {"A.heard", "B.heard", "A.heard"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bell().clear();
        Reactor& a = reactor("A");
        Reactor& b = reactor("B");
        if (c.bStartsDisabled) b.setEnabled(false);
        a.onHear = [&c, &b, this, acted = false](Reactor& self) mutable {
            if (!std::exchange(acted, true)) c.act(world, self, b);
        };
        EXPECT_EQ(raise(), c.first);
        world.runFrame(frameTime);
        EXPECT_EQ(raise(), c.second);
        destroyEverything();
        EXPECT_EQ(bell().subscriberCount(), 0u);
    }
}

TEST_F(Listening, SubscriptionsGoBeforeTheDisableMomentRuns) {
    // Whatever the disable moment sets off, the component going away is not called back.
    Reactor& a = reactor("A");
    reactor("B");
    a.onDisabled = [](Reactor&) { bell().raise(); };
    take();
    a.setEnabled(false);
    EXPECT_EQ(take(), (Calls{"B.heard"}));
}

TEST_F(Listening, AClearedEventLeavesNothingToDrop) {
    Reactor& a = reactor("A");
    bell().clear();
    EXPECT_EQ(raise(), Calls{});
    reactor("B");
    a.setEnabled(false);  // its pair is gone already; B's must stay
    EXPECT_EQ(raise(), (Calls{"B.heard"}));
    a.setEnabled(true);
    EXPECT_EQ(raise(), (Calls{"B.heard", "A.heard"}));
    world.destroy(a);
    world.runFrame(frameTime);
    EXPECT_EQ(raise(), (Calls{"B.heard"}));
}

TEST_F(Listening, EitherTheEventOrTheComponentMayGoFirst) {
    // An event that ends before its listener: dropping later must not touch it.
    Reactor& a = dormantReactor("A");
    {
        auto brief = std::make_unique<Event<>>();
        a.event = brief.get();
        a.object().setActive(true);
        EXPECT_EQ(brief->subscriberCount(), 1u);
    }
    a.event = &bell();
    a.setEnabled(false);  // drops its pair from the event that is gone
    a.setEnabled(true);
    EXPECT_EQ(raise(), (Calls{"A.heard"}));
    destroyEverything();

    // A world that ends takes its listeners off the static events, which outlive it.
    {
        World brief;
        brief.addComponent<Reactor>(brief.createObject("Brief"));
        EXPECT_EQ(bell().subscriberCount(), 1u);
    }
    EXPECT_EQ(bell().subscriberCount(), 0u);
}

TEST_F(Listening, MoreListensThanTheInlineFewAllGoTogether) {
    Reactor& a = dormantReactor("A");
    a.listens = 6;
    a.object().setActive(true);
    EXPECT_EQ(raise(), Calls(6, "A.heard"));
    a.setEnabled(false);
    EXPECT_EQ(bell().subscriberCount(), 0u);
    a.setEnabled(true);
    EXPECT_EQ(raise(), Calls(6, "A.heard"));
}

TEST_F(Listening, OnlyAnEnabledComponentMayListen) {
    Reactor& a = reactor("A");
    a.setEnabled(false);
    EXPECT_DEBUG_DEATH(a.listen<&Reactor::hear>(bell()), "outside the enable moment");
    EXPECT_EQ(bell().subscriberCount(), 0u);
}

}  // namespace
}  // namespace qf::scenetest
