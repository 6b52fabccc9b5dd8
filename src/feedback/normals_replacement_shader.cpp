#include "feedback/normals_replacement_shader.hpp"

#include <algorithm>

#include "platform/math/fmath.hpp"
#include "platform/math/quat.hpp"
#include "platform/math/random.hpp"
#include "platform/render/material.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/canvas.hpp"

namespace qf {

void NormalsReplacementShader::describe(Fields<NormalsReplacementShader>& f) {
    f.set("normalsShader", &NormalsReplacementShader::normalsShader);
    f.state("renderTexture", &NormalsReplacementShader::renderTexture);
    f.state("camera", &NormalsReplacementShader::camera);
}

void NormalsReplacementShader::beforeFirstFrame() {
    const Camera* main = object().component<Camera>();
    if (!main) return;
    // Half the main camera's size each way: the normals only widen the water's foam where
    // geometry turns, read through a smoothing filter, and a quarter of the pixels is most of
    // what this pass costs a software rasteriser. The depth the water reads stays full size.
    const Vec2 pixels = main->pixelSize(Canvas::screenSize(world())) * 0.5f;
    renderTexture = kGlobalName;

    SceneObject& child = world().createObject("Normals camera");
    Camera& normals = world().addComponent<Camera>(child);
    // Every setting of the main camera, then what makes it the normals pass.
    for (const FieldInfo& field : main->type().fields)
        if (field.sceneSet) field.kind->copy(field.access(normals), field.access(const_cast<Camera&>(*main)));
    child.setParent(&object(), false);
    child.setLocalPosition({});
    child.setLocalRotation({});
    child.setTag("");
    normals.targetTexture = renderTexture;
    normals.targetWidth = std::max(1, static_cast<int>(pixels.x));
    normals.targetHeight = std::max(1, static_cast<int>(pixels.y));
    normals.viewport = {0, 0, 1, 1};
    normals.globalTextureName = kGlobalName;
    normals.replacementShader = normalsShader;
    normals.replacementTag = "RenderType";
    normals.clear = CameraClear::SolidColour;
    normals.background = {0.5f, 0.5f, 0.0f, 1};  // where nothing is drawn: a normal facing the camera
    normals.setDepthTextureMode(DepthTextureMode::None);
    normals.depth = main->depth - 1;
    publishGlobalTexture(world(), kGlobalName, renderTexture);
    camera = &normals;
}

}  // namespace qf
