#pragma once
// A second camera that draws the scene's normals into the global "_CameraNormalsTexture".
#include <string>

#include "platform/render/render_components.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Shader;

// Adds a child camera that draws, one step before the camera on the same object, the
// scene's normals with a replacement shader into a target published to every shader as
// "_CameraNormalsTexture".
class NormalsReplacementShader : public Component {
public:
    static constexpr const char* kGlobalName = "_CameraNormalsTexture";
    static void describe(Fields<NormalsReplacementShader>& f);
    void beforeFirstFrame() override;

private:
    Handle<Shader> normalsShader;
    std::string renderTexture;  // the target's name, made with the size the camera had at start-up
    Handle<Camera> camera;      // the normals camera
};

}  // namespace qf
