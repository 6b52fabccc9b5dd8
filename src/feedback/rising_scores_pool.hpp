#pragma once
// The scene's pool of floating score and word texts. All copies are made before play and
// handed out oldest first; every fifth score request also shows a praise word.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;
class RisingText;

/// The world's instance (World::instance) is the scene's pool: the first live one; later ones
/// destroy their own object.
class RisingScoresPool : public Component {
public:
    Handle<SceneObject> risingScore;  ///< template of score texts (carries a RisingText)
    Handle<SceneObject> wordsScore;   ///< template of word texts (its RisingText has `words` set)

    static void describe(Fields<RisingScoresPool>& f);

    void whenCreated() override;
    void whenEnabled() override;
    void beforeFirstFrame() override;

    void Score(int points);
    /// Hides every text still rising.
    void HideAll();

    const std::vector<Handle<RisingText>>& scorePool() const { return scorePool_; }
    const std::vector<Handle<RisingText>>& wordsPool() const { return wordsPool_; }
    int helpCounter() const { return helpCounter_; }

private:
    // A fixed ring stands in for a queue whose front goes straight back to the tail:
    // `next` is the front, so no storage moves while texts are handed out.
    static RisingText* takeFront(std::vector<Handle<RisingText>>& pool, int& next);
    void fill(std::vector<Handle<RisingText>>& pool, const Handle<SceneObject>& original);

    std::vector<Handle<RisingText>> scorePool_;
    int scoreNext_ = 0;
    std::vector<Handle<RisingText>> wordsPool_;
    int wordsNext_ = 0;
    int poolSize_ = 100;
    Handle<GameManager> game_;
    int helpCounter_ = 0;
    bool serving_ = false;  // false for a duplicate that is about to go
};

}  // namespace qf
