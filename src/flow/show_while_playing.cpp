#include "flow/show_while_playing.hpp"

#include "flow/game_manager.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void ShowWhilePlaying::describe(Fields<ShowWhilePlaying>& f) {
    f.set("objects", &ShowWhilePlaying::objects).nonEmpty();
    f.operation("Show", &ShowWhilePlaying::Show);
    f.operation("Hide", &ShowWhilePlaying::Hide);
}

// The level's start is raised before the play page shows, its end before a page does.
void ShowWhilePlaying::whenEnabled() {
    auto& events = world().events<GameManagerEvents>();
    listen<&ShowWhilePlaying::Show>(events.OnNextLevel);
    listen<&ShowWhilePlaying::Hide>(events.OnLevelEnd);
    listen<&ShowWhilePlaying::Hide>(events.OnPrepareLevel);
}

// Content made during a preparation hears none of it: it takes the game as it finds it.
void ShowWhilePlaying::beforeFirstFrame() {
    const GameManager* game = world().instance<GameManager>();
    showAll(game && !game->gameOver);
}

void ShowWhilePlaying::Show() { showAll(true); }

void ShowWhilePlaying::Hide() { showAll(false); }

void ShowWhilePlaying::showAll(bool shown) {
    for (const Handle<SceneObject>& h : objects)
        if (SceneObject* o = h.get(); o && o->activeSelf() != shown) o->setActive(shown);
}

}  // namespace qf
