#pragma once
// Shows scene objects only while a level is played: from its start until it ends, hidden on
// the main menu and on the win and failure pages. For the texts of a mode that belong to play,
// such as what is left to fire, which would otherwise stand behind the menu and the pages.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class ShowWhilePlaying : public Component {
public:
    std::vector<Handle<SceneObject>> objects;  ///< shown in play, hidden outside it

    static void describe(Fields<ShowWhilePlaying>& f);

    void whenEnabled() override;
    void beforeFirstFrame() override;

    void Show();
    void Hide();

private:
    void showAll(bool shown);
};

}  // namespace qf
