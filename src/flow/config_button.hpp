#pragma once
// The settings panel of the menu overlay: opens its buttons (each growing into view) and
// closes them (each shrinking away, then hiding).
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class ConfigButton : public Component {
public:
    /// The panel's buttons; each carries a Configbtn.
    std::vector<Handle<SceneObject>> buttons;

    static void describe(Fields<ConfigButton>& f);

    void ToggleConfig();
    void OpenConfig();
    void CloseConfig();

    bool isOpen() const { return open_; }

private:
    bool open_ = false;
};

}  // namespace qf
