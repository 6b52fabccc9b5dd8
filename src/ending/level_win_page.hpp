#pragma once
// The win page, showing where the level just won stands in its group of four.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"
#include "platform/ui/sprite.hpp"

namespace qf {

class InterfaceImage;
class Player;
class SpriteRenderer;
class Text;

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
