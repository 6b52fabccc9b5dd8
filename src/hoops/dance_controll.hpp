#pragma once
// Puts the animated figure into its dance from the start of play until the next preparation.
#include <cstdint>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Animator;

class DanceControll : public Component {
public:
    Handle<Animator> animator;

    DanceControll();
    static void describe(Fields<DanceControll>& f);

    void whenEnabled() override;

    void NextLevel();
    void Prepare();

private:
    int32_t danceHash_;
};

}  // namespace qf
