#include "feedback/shine_image.hpp"

#include "flow/game_manager.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/rect_area.hpp"

namespace qf {

void ShineImage::describe(Fields<ShineImage>& f) {
    f.set("moveUp", &ShineImage::moveUp);
    f.set("stopOnGameOver", &ShineImage::stopOnGameOver);
    f.state("game", &ShineImage::game_);
    f.set("moveSpeed", &ShineImage::moveSpeed).atLeast(0);
    f.state("rect", &ShineImage::rect_);
    f.set("startPos", &ShineImage::startPos);
}

void ShineImage::whenCreated() {
    rect_ = object().component<RectArea>();
    // Laid out first, so that the rectangle takes the start as its own position rather than
    // putting back the one from the data at its first layout.
    if (RectArea* r = rect_.get()) r->layoutChain();
    park();
}

void ShineImage::beforeFirstFrame() { game_ = world().instance<GameManager>(); }

void ShineImage::park() { object().setLocalPosition({startPos.x, startPos.y, 0}); }

void ShineImage::everyFrame() {
    if (stopOnGameOver) {
        const GameManager* game = game_.get();
        if (game && game->gameOver) return park();
    }
    const Vec3 at = object().localPosition();
    if (moveUp ? at.y > -startPos.y : at.x > -startPos.x) park();
    const Vec3 direction = moveUp ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    object().setLocalPosition(object().localPosition() + direction * (moveSpeed * time().deltaTime));
}

}  // namespace qf
