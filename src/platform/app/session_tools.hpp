#pragma once
// The level maker's tools as a session sees them. The tools build supplies them; the
// player's build links none of their code, so its runs carry none of their cost.
#include <memory>
#include <optional>
#include <string>

#include "platform/render/scene_drawing.hpp"

namespace qf {

class DataWriter;
class GameSession;
class InputFeed;

class SessionTools : public ScreenOverlay {
public:
    virtual ~SessionTools() = default;

    // Between frames: how long the next frame lasts, given the time it would have; nothing
    // while paused (no frame runs, the picture is drawn again as it is).
    virtual std::optional<float> nextFrame(float seconds, double now) = 0;
    // The input of a frame passes through the tools on its way to `next`.
    virtual InputFeed& inputThrough(InputFeed& next) = 0;
    // After a frame ran (or a paused one was only drawn): its keys are read.
    virtual void frameDone() = 0;
    // Drawn over the finished picture, after the game's own drawing, into the bound framebuffer.
    virtual void drawOnTop(int width, int height) = 0;
    // The tools' own part of a dump ("tools": selection, panel), as members of an open object.
    virtual void dumpTo(DataWriter& out) const = 0;
};

// Makes the tools of a session once its first scene is loaded.
using MakeSessionTools = std::unique_ptr<SessionTools> (*)(GameSession& session);

}  // namespace qf
