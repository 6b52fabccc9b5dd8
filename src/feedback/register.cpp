#include "feedback/register.hpp"

#include "feedback/particle_pool.hpp"
#include "feedback/rising_scores_pool.hpp"
#include "feedback/rising_text.hpp"

namespace qf {

void registerFeedbackTypes() {
    registerType<RisingText>("RisingText");
    registerType<RisingScoresPool>("RisingScoresPool");
    registerType<ParticlePool>("ParticlePool");
}

}  // namespace qf
