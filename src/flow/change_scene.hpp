#pragma once
// The scene change behind the manager's NextLevel: a transition animation first, whose
// end calls LoadScene, which loads the next scene by build index.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Animator;

/// The world's instance (World::instance) is the scene changer most recently created.
class ChangeScene : public Component {
public:
    Handle<Animator> anim;  ///< plays the transition; its clip calls LoadScene at the end

    static void describe(Fields<ChangeScene>& f);

    void whenCreated() override;

    void NextScene();
    void LoadScene();
    /// The build index Continue loads: the entry after `active` in the rotation (wrapping), or
    /// the plain next-index rule when there is no rotation or the active scene is not in it.
    static int sceneAfter(int active, int loaded, const std::vector<int>& rotation);

    /// A change was started and the curtain is closing: the page's buttons must not act any more.
    bool changing() const { return changing_; }

private:
    bool changing_ = false;
};

}  // namespace qf
