#pragma once
// The interface's bar that fills on the way to the finish.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;
class InterfaceImage;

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

}  // namespace qf
