// Shader assets drawn from scene data: the shipped shaders compile for desktop GL and for
// OpenGL ES 3.0, a stretched local emitter drawn by the stream shader lands where its segments
// are, a camera's depth texture holds what it saw, and a normals camera with a replacement
// shader draws only the objects whose render type matches, into the published global texture.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/temp_folder.hpp"
#include "drawn_scene.hpp"
#include "platform/kits/log.hpp"
#include "platform/render/material.hpp"
#include "platform/render/shader_program.hpp"
#include "platform/scene/scene_object.hpp"

namespace qf::test {
namespace {

std::string source(const std::string& file) {
    std::ifstream in(std::string(QF_SOURCE_DIR) + "/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using ShaderAssets = DrawnSceneTest;

TEST_F(ShaderAssets, ShippedShadersCompileForDesktopAndForOpenGlEs) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QF_SOURCE_DIR) + "/scenes/shaders")) {
        if (entry.path().extension() != ".json") continue;
        const std::string file = "scenes/shaders/" + entry.path().filename().string();
        const std::string json = source(file);
        const auto vertexAt = json.find("\"vertex\": \"") + 11, fragmentAt = json.find("\"fragment\": \"") + 13;
        const std::string vertex = json.substr(vertexAt, json.find('"', vertexAt) - vertexAt);
        const std::string fragment = json.substr(fragmentAt, json.find('"', fragmentAt) - fragmentAt);
        for (const char* version : {"#version 330 core\n", "#version 300 es\n"}) {
            SCOPED_TRACE(file + " with " + version);
            EXPECT_NO_THROW(
                ShaderProgram(file, source(vertex), source(fragment), ShaderBlend::Opaque, true, false, version));
        }
        ++checked;
    }
    EXPECT_GE(checked, 3);
}

// Eye at (0, 0, -10) looking along +Z, orthographic 5 units up and down: 64 pixels a unit,
// 2.8 units either side.
constexpr const char* kScene = R"({"name": "shaded", "objects": [
  {"name": "Eye", "tag": "MainCamera", "position": [0, 0, -10], "components": [
    {"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 5, "clear": "SolidColour",
       "background": [0, 0, 0, 1], "depthTexture": true}}]},
  {"name": "Normals", "position": [0, 0, -10], "components": [
    {"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 5, "depth": -1, "clear": "SolidColour",
       "background": [0, 0, 0, 1], "targetTexture": "normals", "globalTextureName": "_CameraNormalsTexture",
       "replacementTag": "RenderType", "replacementShader": "scenes/shaders/normals.json"}}]},
  {"name": "Block", "position": [0, 3, 0], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": "box", "meshParams": [2, 2, 2, 0], "materials": ["tests/platform/render/data/red.json"]}}]},
  {"name": "Pane", "position": [0, -3, 0], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": "box", "meshParams": [2, 2, 2, 0], "materials": ["scenes/materials/water_surface.json"]}}]},
  {"name": "Jet", "position": [-2, 0, 0], "euler": [0, 90, 0], "components": [{"type": "ParticleEmitter", "fields": {
      "simulationSpace": "Local", "renderMode": "Stretched", "segmentWidth": 0.5,
      "material": "scenes/materials/water_jet.json"}}]}
]})";

TEST_F(ShaderAssets, StreamDepthAndNormalsFromSceneData) {
    DrawnScene scene(*context, kScene, "shaded.json");
    World& world = scene.world;

    // Two segments of 2 units laid from the emitter along its forward axis (world +X), as the
    // water jet lays them; the jet is 4 long and starts at x = -2.
    SceneObject* jet = world.find("/Jet");
    auto& emitter = *jet->component<ParticleEmitter>();
    const Particle segments[] = {{{0, 0, 1}, {0.001f, 0.001f, 2}, Color::white()},
                                 {{0, 0, 3}, {0.001f, 0.001f, 2}, Color::white()}};
    Material& m = emitter.ownMaterial();
    m.setVector("_StartPoint", {-2, 0, 0, 0});
    m.setVector("_EndPoint", {2, 0, 0, 0});
    m.setFloat("_Distance", 4);
    m.setFloat("_Scale", 1);

    for (int i = 0; i < 2; ++i) {
        emitter.setParticles(segments);
        scene.frame();
        context->swap();
    }
    const Image shot = context->readPixels();
    const auto out = std::filesystem::temp_directory_path() / "qf_shader_assets.png";
    shot.writePng(out.string());

    // World (x, y) to a picture pixel (rows from the top).
    auto pixel = [&](const Image& image, float x, float y) {
        return image.pixel(kScreenW / 2 + static_cast<int>(x * 64), kScreenH / 2 - 1 - static_cast<int>(y * 64));
    };
    auto bright = [](Color c) { return c.r + c.g + c.b; };
    // Along the jet, blue and bright; above and below it and past its end, the clear colour.
    for (float x : {-1.5f, 0.0f, 1.5f}) {
        const Color c = pixel(shot, x, 0);
        EXPECT_GT(bright(c), 0.6f) << "jet at x " << x << " in " << out;
        EXPECT_GE(c.b, c.r) << "jet at x " << x;
    }
    for (Vec2 p : {Vec2{0, 0.6f}, Vec2{0, -0.6f}, Vec2{2.4f, 0}, Vec2{-2.4f, 0}})
        EXPECT_LT(bright(pixel(shot, p.x, p.y)), 0.05f) << "off the jet at " << p.x << ", " << p.y;

    // The camera's depth texture: the block's face (at z -1, 9 from the eye) is nearer than
    // the cleared far plane; the jet, drawn without depth, is not in it.
    const RenderTarget* depth = scene.drawing.depthTarget(*world.find("/Eye")->component<Camera>());
    ASSERT_NE(depth, nullptr);
    std::vector<float> depths(static_cast<std::size_t>(depth->width() * depth->height()));
    glBindTexture(GL_TEXTURE_2D, depth->depthTexture());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    auto depthAt = [&](float x, float y) {
        const int px = depth->width() / 2 + static_cast<int>(x * 64),
                  py = depth->height() / 2 + static_cast<int>(y * 64);
        return depths[static_cast<std::size_t>(py * depth->width() + px)];
    };
    EXPECT_LT(depthAt(0, 3), 0.99f) << "the block";
    EXPECT_GT(depthAt(0, 3), 0.0f);
    EXPECT_FLOAT_EQ(depthAt(0, 0), 1.0f) << "the jet writes no depth";
    EXPECT_FLOAT_EQ(depthAt(0, -3), 1.0f) << "the transparent pane writes no depth";

    // The normals camera drew the opaque block (facing the camera: z = -1) but left out the
    // transparent water pane, whose render type is not the replacement shader's.
    RenderTarget* normals = scene.drawing.globalTexture("_CameraNormalsTexture");
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(depth, normals)
        << "the normals camera sees what the eye sees and leaves its depth, so no depth pass of its own";
    const Image n = normals->readPixels();
    EXPECT_LT(colourDistance(pixel(n, 0, 3), {0.5f, 0.5f, 0, 1}), 0.05f) << "the block's face";
    EXPECT_LT(colourDistance(pixel(n, 0, -3), Color::black()), 0.02f) << "no pane: the clear";
    EXPECT_LT(colourDistance(pixel(n, 0, 0), Color::black()), 0.02f) << "no jet";
    int drawn = 0;
    for (int y = 0; y < n.height; ++y)
        for (int x = 0; x < n.width; ++x) drawn += n.pixel(x, y).r > 0.3f;
    // The block's face covers 2 x 2 units of 64 pixels.
    EXPECT_NEAR(drawn, 128 * 128, 128 * 8) << "normals texture not empty";
}

// A shader the engine cannot fill, or one named outside the data folder, falls back to the
// built-in look with a message naming its file, as one that does not compile does; the first
// kind once stopped the frame with a GL error.
TEST_F(ShaderAssets, AShaderThatCannotBeFilledIsDrawnWithTheBuiltInLook) {
    testing_support::TempFolder data("qf-shaders");
    const auto write = [&](const std::string& file, const std::string& text) {
        testing_support::writeText(data.path() / file, text);
    };
    write("mesh.vert", source("scenes/shaders/mesh.vert"));
    const std::string head = "#ifdef GL_ES\nprecision highp float;\n#endif\nlayout(location = 0) out vec4 colour;\n";
    // Each uniform is given by the engine or the material as another type than it is declared.
    write("time.frag", head + "uniform vec3 uTime;\nvoid main() { colour = vec4(uTime, 1.0); }\n");
    write("depth.frag",
          head + "uniform float _CameraDepthTexture;\nvoid main() { colour = vec4(_CameraDepthTexture); }\n");
    write("cube.frag", head + "uniform samplerCube _Sky;\nvoid main() { colour = texture(_Sky, vec3(1.0)); }\n");
    const char* shaders[] = {"time", "depth", "cube", "outside"};
    std::string objects;
    for (const char* name : shaders) {
        const std::string fragment = std::string(name) == "outside" ? "time.frag" : std::string(name) + ".frag";
        write(std::string(name) + ".json",
              R"({"type": "Shader", "fields": {"vertex": "mesh.vert", "fragment": ")" + fragment + "\"}}");
        write(std::string(name) + "_material.json",
              R"({"type": "Material", "fields": {"shader": ")" + std::string(name) + ".json\"}}");
        objects += R"(, {"name": ")" + std::string(name) +
                   R"(", "components": [{"type": "MeshRenderer", "fields": {"materials": [")" + name +
                   R"(_material.json"]}}]})";
    }
    DrawnScene scene(*context,
                     R"({"objects": [{"name": "Eye", "tag": "MainCamera", "position": [0, 0, -10],
        "components": [{"type": "Camera", "fields": {"depthTexture": true}}]})" +
                         objects + "]}",
                     "shaded.json", data.path());
    // Code may name any file; the drawing checks it again.
    static_cast<Shader&>(scene.library.assetFile("outside.json")).vertex = (data.path() / "mesh.vert").string();
    LogCapture log;
    EXPECT_NO_THROW(scene.frame());
    context->swap();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "time.json: uniform 'uTime' is declared a vec3, but is given a float"));
    EXPECT_TRUE(log.contains(
        LogLevel::Warning, "depth.json: uniform '_CameraDepthTexture' is declared a float, but is given a sampler2D"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "cube.json: uniform '_Sky' is a type the engine does not fill"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "outside.json: the path"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "is absolute"));
    for (const LogLine& line : log.lines()) EXPECT_NE(line.text.find("built-in look"), std::string::npos) << line.text;
}

}  // namespace
}  // namespace qf::test
