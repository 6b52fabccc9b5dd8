#pragma once
// Asks the camera on the same object for its depth texture.
#include "platform/render/render_components.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

// Sets what the camera on the same object produces besides its picture.
class CameraDepthTextureMode : public Component {
public:
    static void describe(Fields<CameraDepthTextureMode>& f);
    void whenCreated() override;
    void whenFieldSet() override { whenCreated(); }

private:
    DepthTextureMode depthTextureMode = DepthTextureMode::None;
};

}  // namespace qf
