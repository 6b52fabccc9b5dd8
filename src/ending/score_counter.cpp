/*
 * Keeps the points of the running level, adding plain points and growing bonus awards, and passes
 * the new total to the text and the game manager after each change. Both ways of scoring do
 * nothing until beforeFirstFrame has found the manager, and nothing once the game is over. The
 * manager's prepare event, listened to from whenEnabled on, clears the total and the bonus count
 * for the next level.
 */
#include "ending/score_counter.hpp"

#include "flow/game_manager.hpp"
#include "platform/math/numeric.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/text.hpp"

namespace qf {

void ScoreCounter::describe(Fields<ScoreCounter>& f) {
    f.set("score", &ScoreCounter::score);
    f.set("scoreText", &ScoreCounter::scoreText);
    f.set("extraScore", &ScoreCounter::extraScore).nonEmpty();
    f.state("game", &ScoreCounter::game_);
    f.state("nearMissMulti", &ScoreCounter::nearMissMulti_);
    f.operation("AddScore", &ScoreCounter::AddScore);
    f.operation("OnPrepareLevel", &ScoreCounter::OnPrepareLevel);
}

void ScoreCounter::checkLoaded() const {
    requireSet(scoreText, "scoreText");
    for (std::size_t i = 0; i < extraScore.size(); ++i)
        if (!extraScore[i].isLive() || !extraScore[i]->component<Text>())
            throw DataError("fields.extraScore[" + std::to_string(i) + "]: must be an object with a Text");
}

void ScoreCounter::whenEnabled() {
    listen<&ScoreCounter::OnPrepareLevel>(world().events<GameManagerEvents>().OnPrepareLevel);
}

void ScoreCounter::beforeFirstFrame() { game_ = world().instance<GameManager>(); }

void ScoreCounter::show() {
    if (Text* t = scoreText.get()) t->setInt(score);
    // The level's points are what a finish compares with the high score.
    if (GameManager* game = game_.get()) game->SetScore(score);
}

void ScoreCounter::AddScore(int m) {
    const GameManager* game = game_.get();
    // A lost level takes no more points here, even if gameOver is not set.
    if (!game || game->gameOver || game->lost()) return;
    score = wrappingAdd(score, m);
    show();
}

void ScoreCounter::ExtraScore(int m, bool /*showTxt*/) {
    const GameManager* game = game_.get();
    if (!game || game->gameOver) return;
    nearMissMulti_ = wrappingAdd(nearMissMulti_, 1);
    // The count is raised first, so the first award is m times 1: with m = 10 three awards give
    // 10, 20 and 30, 60 in all.
    const int award = wrappingMul(m, nearMissMulti_);
    if (!extraScore.empty())
        if (SceneObject* display = extraScore.front().get()) {
            if (Text* t = display->component<Text>()) {
                // Room for the plus sign, the 11 characters of the lowest 32-bit number and the
                // terminator.
                char digits[16] = "+";
                formatIntTo(digits + 1, sizeof digits - 1, award);
                t->setText(digits);
            }
            display->setActive(true);
        }
    score = wrappingAdd(score, award);
    show();
}

void ScoreCounter::OnPrepareLevel() {
    score = 0;
    nearMissMulti_ = 0;
    // Asks the world instead of game_, which may still be unset; show() is not used, as it would
    // write 0 where the text is to be empty.
    if (GameManager* game = world().instance<GameManager>()) game->SetScore(0);
    if (Text* t = scoreText.get()) {
        t->setText("");
        t->object().setActive(true);
    }
    for (const auto& o : extraScore)
        if (SceneObject* display = o.get()) display->setActive(false);
}

}  // namespace qf
