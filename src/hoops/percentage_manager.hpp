#pragma once
// Counts the hoops passed against the hoops placed and shows the share at the level's end.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Text;

class PercentageManager : public Component {
public:
    int totalAmount = 0;     ///< hoops placed this level; written by the path follower
    int currentChecked = 0;  ///< hoops passed this run
    Handle<Text> percentageText;

    static void describe(Fields<PercentageManager>& f);

    void whenEnabled() override;

    void HoopChecked() { ++currentChecked; }
    void Prepare();
    void LevelEnd();

    float percentage() const { return percentage_; }

private:
    float percentage_ = 0;  // last share, 0 to 1
};

}  // namespace qf
