/*
 * Enters the component types of a level's end in the component registry, pairing a class with the
 * name it is registered under.
 */
#include "ending/register.hpp"

#include "ending/animate_to_corner.hpp"
#include "ending/coin.hpp"
#include "ending/coins_collect.hpp"
#include "ending/level_ending.hpp"
#include "ending/level_ending_multipl.hpp"
#include "ending/level_fail_trigger.hpp"
#include "ending/level_win_page.hpp"
#include "ending/meta.hpp"
#include "ending/score_counter.hpp"
#include "ending/update_progress_bar.hpp"

namespace qf {

// Here the name equals the class name in every pair; the string is written by hand, so renaming a
// class does not rename its entry.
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
