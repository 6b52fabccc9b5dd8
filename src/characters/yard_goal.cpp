/*
 * Runs a timed level of pushing boxes onto a pad. Each frame of play takes time off the clock,
 * recounts the boxes on the pad, pays for first arrivals and refreshes the texts, then reports the
 * result to the game manager if the level is decided. The state moves one way, from waiting to
 * started to over, and after that the frames do nothing.
 */
#include "characters/yard_goal.hpp"

#include <cmath>
#include <cstdio>

#include "flow/game_manager.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/text.hpp"

namespace qf {

void YardGoal::describe(Fields<YardGoal>& f) {
    f.set("zone", &YardGoal::zone);
    f.set("boxes", &YardGoal::boxes);
    f.set("timeLimit", &YardGoal::timeLimit).positive();
    f.set("lostBelow", &YardGoal::lostBelow);
    f.set("scoreText", &YardGoal::scoreText);
    f.set("clockText", &YardGoal::clockText);
    f.set("hud", &YardGoal::hud);
    f.state("timeLeft", &YardGoal::timeLeft_);
    f.state("onPad", &YardGoal::onPad_);
}

void YardGoal::checkLoaded() const {
    requireSet(zone, "zone");
    requireEntries(boxes, "boxes");
    requireEachSet(boxes, "boxes");
}

void YardGoal::beforeFirstFrame() {
    timeLeft_ = timeLimit;
    // One flag per box, matched by index in everyFrame, so the list of boxes must not grow after
    // this point.
    paid_.assign(boxes.size(), false);
    if (SceneObject* shown = hud.get()) shown->setActive(false);
    show();
}

bool YardGoal::onPad(const SceneObject& box) const {
    const SceneObject* pad = zone.get();
    if (!pad) return false;
    // The scale is taken as the full size along the world axes, and the pad's rotation plays no
    // part: a scale of (4, 1, 6) reaches 2 to each side on x and 3 on z, edges included.
    const Vec3 half = pad->lossyScale() / 2.f;
    const Vec3 d = box.position() - pad->position();
    return std::fabs(d.x) <= half.x && std::fabs(d.z) <= half.z && box.position().y > lostBelow;
}

void YardGoal::everyFrame() {
    GameManager* game = world().instance<GameManager>();
    // The clock runs only while the level is played, and stops for good once it has ended.
    if (over_ || !game || game->gameOver) return;
    if (!started_) {
        started_ = true;
        if (SceneObject* shown = hud.get()) shown->setActive(true);
    }
    timeLeft_ = std::max(0.f, timeLeft_ - time().deltaTime);
    // Counted afresh each frame, so a box pushed off the pad again no longer counts towards the
    // win, though its coin stays paid.
    onPad_ = 0;
    bool fellOff = false;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const SceneObject* box = boxes[i].get();
        if (!box) continue;
        // The loop goes on after a fall, so the count shown in the last frame is complete.
        if (box->position().y < lostBelow) fellOff = true;
        if (!onPad(*box)) continue;
        ++onPad_;
        if (!paid_[i]) {
            paid_[i] = true;
            game->OnCoinCollect(1);
        }
    }
    show();
    const bool won = onPad_ == static_cast<int>(boxes.size());
    // A win in the very frame the clock reaches zero is still a win, because won is what gets
    // passed on.
    if (won || fellOff || !(timeLeft_ > 0)) {
        // Set so that later frames return early and the finish is reported once.
        over_ = true;
        game->LevelFinish(won);
    }
}

void YardGoal::show() {
    // Rounded up, so 16.3 seconds show as 17 and 0 appears only when the time is really gone.
    const int seconds = static_cast<int>(std::ceil(timeLeft_));
    char line[32];
    // Written only when a figure changes: most frames leave the texts alone.
    if (Text* score = scoreText.get(); score && onPad_ != shownBoxes_) {
        std::snprintf(line, sizeof line, "BOXES %d/%d", onPad_, static_cast<int>(boxes.size()));
        score->setText(line);
        shownBoxes_ = onPad_;
    }
    if (Text* clock = clockText.get(); clock && seconds != shownSeconds_) {
        std::snprintf(line, sizeof line, "TIME %d", seconds);
        clock->setText(line);
        shownSeconds_ = seconds;
    }
}

}  // namespace qf
