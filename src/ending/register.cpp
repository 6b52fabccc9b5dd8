/*
 * Binds the component types listed below to text names, one registerType call per type. The names
 * are plain strings, so renaming a class leaves its registered name as it was until the string is
 * edited too.
 */
#include "ending/register.hpp"

#include "ending/animate_to_corner.hpp"
#include "ending/coins.hpp"
#include "ending/level_ending.hpp"
#include "ending/level_fail_trigger.hpp"
#include "ending/meta.hpp"
#include "ending/progress.hpp"

namespace qf {

void registerEndingTypes() {
    registerType<Meta>("Meta");
    registerType<LevelFailTrigger>("LevelFailTrigger");
    registerType<LevelEndingMultipl>("LevelEndingMultipl");
    registerType<LevelEnding>("LevelEnding");
    registerType<UpdateProgressBar>("UpdateProgressBar");
    registerType<LevelWinPage>("LevelWinPage");
    registerType<CoinsCollect>("CoinsCollect");
    registerType<Coin>("Coin");
    registerType<ScoreCounter>("ScoreCounter");
    registerType<AnimateToCorner>("AnimateToCorner");
}

}  // namespace qf
