/*
 * Prepares two rings of inactive text copies, one for scores and one for words, and shows them by
 * activating the next in turn. whenCreated() settles whether this pool serves, and both the
 * level-end listener and the filling depend on that flag. Score() activates entries, and each
 * RisingText then runs by itself until it, or HideAll(), deactivates it.
 */
#include "feedback/rising_scores_pool.hpp"

#include "feedback/rising_text.hpp"
#include "flow/game_manager.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void RisingScoresPool::describe(Fields<RisingScoresPool>& f) {
    f.set("risingScore", &RisingScoresPool::risingScore);
    f.state("scorePool", &RisingScoresPool::scorePool_);
    f.set("wordsScore", &RisingScoresPool::wordsScore);
    f.state("wordsPool", &RisingScoresPool::wordsPool_);
    f.state("poolSize", &RisingScoresPool::poolSize_);
    f.state("game", &RisingScoresPool::game_);
    f.state("helpCounter", &RisingScoresPool::helpCounter_);
}

void RisingScoresPool::whenCreated() {
    if (!world().publish(*this, InstancePolicy::FirstOnly)) return;
    serving_ = true;
}

// Texts still rising when the level ends would float over the page's figures.
void RisingScoresPool::whenEnabled() {
    if (serving_) listen<&RisingScoresPool::HideAll>(world().events<GameManagerEvents>().OnLevelEnd);
}

void RisingScoresPool::HideAll() {
    for (auto* pool : {&scorePool_, &wordsPool_})
        for (const auto& t : *pool)
            if (RisingText* text = t.get()) text->object().setActive(false);
}

// An unset template adds nothing, so its ring stays empty and takeFront() returns null for it.
void RisingScoresPool::fill(std::vector<Handle<RisingText>>& pool, const Handle<SceneObject>& original) {
    SceneObject* source = original.get();
    if (!source) return;
    SceneObject& copy = world().copy(*source, &object());
    // Kept inactive until Score() needs it, because a RisingText restarts its run when it is
    // enabled.
    copy.setActive(false);
    pool.emplace_back(copy.component<RisingText>());
}

void RisingScoresPool::beforeFirstFrame() {
    if (!serving_) return;
    scorePool_.clear();
    wordsPool_.clear();
    scoreNext_ = wordsNext_ = 0;
    if (poolSize_ > 0) {
        scorePool_.reserve(static_cast<std::size_t>(poolSize_));
        wordsPool_.reserve(static_cast<std::size_t>(poolSize_));
    }
    for (int i = 0; i < poolSize_; ++i) {
        fill(scorePool_, risingScore);
        fill(wordsPool_, wordsScore);
    }
    game_ = world().instance<GameManager>();
}

// Expects next to lie inside the pool: beforeFirstFrame() sets it to 0 and the modulo keeps it
// there.
RisingText* RisingScoresPool::takeFront(std::vector<Handle<RisingText>>& pool, int& next) {
    if (pool.empty()) return nullptr;
    RisingText* t = pool[static_cast<std::size_t>(next)].get();
    next = (next + 1) % static_cast<int>(pool.size());
    return t;
}

void RisingScoresPool::Score(int points) {
    ++helpCounter_;
    // Calls 5, 10, 15 and so on add a word. Negative points skip the score text but still count
    // towards the fifth call.
    if (helpCounter_ % 5 == 0) {
        if (RisingText* w = takeFront(wordsPool_, wordsNext_)) w->object().setActive(true);
    }
    if (points >= 0) {
        if (RisingText* s = takeFront(scorePool_, scoreNext_)) {
            // Must come before the activation, since RisingText::Setup() turns points into the
            // string while being enabled.
            s->points = points;
            s->object().setActive(true);
        }
    }
}

}  // namespace qf
