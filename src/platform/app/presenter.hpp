#pragma once
// What shows the game to a person: a window with its events, or an offscreen surface for
// screenshots. Headless runs have none.
#include <memory>
#include <string>

#include "platform/input/input_feed.hpp"
#include "platform/math/vec.hpp"

namespace qf {

class World;
struct AppOptions;

class Presenter {
public:
    virtual ~Presenter() = default;
    // Feeds this frame's window events to the input; false when the player closed the window.
    virtual bool pumpEvents(InputFeed& input) = 0;
    // Draws the world and shows it.
    virtual void present(World& world) = 0;
    virtual bool writeScreenshot(const std::string& pngFile, std::string& error) = 0;
    virtual Vec2 screenSize() const = 0;
};

// A window (or, offscreen, a surface without one); nullptr and a message when neither works.
std::unique_ptr<Presenter> makePresenter(const AppOptions& options, bool offscreen, std::string& error);

}  // namespace qf
