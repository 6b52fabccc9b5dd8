#pragma once
// The interface's view of progress: the bar that fills on the way to the finish, and the win
// page that shows where the level just won stands in its group of four.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"
#include "platform/ui/sprite.hpp"

namespace qf {

class GameManager;
class InterfaceImage;
class Player;
class SpriteRenderer;
class Text;

class UpdateProgressBar : public Component {
public:
    Handle<SceneObject> playerCharacter;  ///< none: the component's own object
    Handle<InterfaceImage> progressFillbar;

    static void describe(Fields<UpdateProgressBar>& f);
    void checkLoaded() const override;
    void whenEnabled() override;
    void beforeFirstFrame() override;
    void everyFrame() override;

    void PrepareLevel();
    void UpdateFillAmount();

private:
    Handle<GameManager> game_;
    Handle<SceneObject> meta_;
    float startDistance_ = 0;
    float m_timer_ = 0;
};

// The pictures are sprite renderers in the world; they are shown with the page and hidden with it.
class LevelWinPage : public Component {
public:
    Handle<Text> levelText;
    std::vector<SpriteRef> levelImages;  ///< one picture per group of four levels
    Handle<SpriteRenderer> currentLevelImage;
    Handle<SpriteRenderer> nextLevelImage;
    std::vector<Handle<InterfaceImage>> fillImages;  ///< one segment per level of a group
    std::vector<Handle<SceneObject>> particles;      ///< one effect per segment
    Handle<Player> player;

    static void describe(Fields<LevelWinPage>& f);
    void checkLoaded() const override;
    void whenEnabled() override;
    void whenDisabled() override;

    void SetImages(int i);
    int fillIndex() const { return fillIndex_; }

private:
    int fillIndex_ = 0;
};

}  // namespace qf
