// Renderer behaviours checked on rendered pixels.

#include <functional>
#include <iterator>
#include <utility>

#include "gl_fixture.hpp"
#include "platform/math/quat.hpp"
#include "platform/render/builtin_meshes.hpp"

namespace qf::test {
namespace {

CameraView blackCamera(Vec3 eye = {0, 0, -5}, Vec3 target = {0, 0, 0}) {
    CameraView cam = lookingCamera(eye, target);
    cam.clearToSky = false;
    cam.clear = Color::black();
    return cam;
}

Color screenPixelFromBottom(const Image& img, float x, float y) {
    return img.pixel(static_cast<int>(x), img.height - 1 - static_cast<int>(y));
}

bool lit(Color c) { return c.r + c.g + c.b > 1.5f; }

// An unlit blended square facing the camera at this depth.
DrawItem blendedLayer(const GpuMesh& quad, float z, Color c) {
    DrawItem d;
    d.mesh = &quad;
    d.model = Mat4::translation({0, 0, z});
    d.material.baseColor = c;
    d.material.unlit = true;
    d.transparent = true;
    return d;
}

class RendererTest : public GlTest {
protected:
    Image renderInterfaceOnly(const std::function<void()>& drawCalls) {
        renderer->beginFrame({});
        drawCalls();
        const CameraView cams[] = {blackCamera()};
        renderer->endFrame(cams);
        return context->readPixels();
    }
};

TEST_F(RendererTest, ImageFillModesCoverTheRightPart) {
    struct Case {
        const char* what;
        ImageFill fill;
        float rotation;
        Vec2 sample;  // fraction of the image from its bottom-left
        bool filled;
    };
    using M = FillMode;
    using O = FillOrigin;
    const Case cases[] = {
        // Straight fills start at their origin edge.
        {"left 0.3 inside", {M::Horizontal, O::Left, true, 0.3f}, 0, {0.2f, 0.5f}, true},
        {"left 0.3 beyond", {M::Horizontal, O::Left, true, 0.3f}, 0, {0.4f, 0.5f}, false},
        {"right 0.3 inside", {M::Horizontal, O::Right, true, 0.3f}, 0, {0.8f, 0.5f}, true},
        {"right 0.3 beyond", {M::Horizontal, O::Right, true, 0.3f}, 0, {0.6f, 0.5f}, false},
        {"bottom 0.5 inside", {M::Vertical, O::Bottom, true, 0.5f}, 0, {0.5f, 0.25f}, true},
        {"bottom 0.5 beyond", {M::Vertical, O::Bottom, true, 0.5f}, 0, {0.5f, 0.75f}, false},
        // Radial: a quarter from the top, clockwise, is the top-right quadrant only.
        {"top cw 0.25 top-right", {M::Radial360, O::Top, true, 0.25f}, 0, {0.75f, 0.75f}, true},
        {"top cw 0.25 top-left", {M::Radial360, O::Top, true, 0.25f}, 0, {0.25f, 0.75f}, false},
        {"top cw 0.25 bottom-right", {M::Radial360, O::Top, true, 0.25f}, 0, {0.75f, 0.25f}, false},
        {"top ccw 0.25 top-left", {M::Radial360, O::Top, false, 0.25f}, 0, {0.25f, 0.75f}, true},
        {"top ccw 0.25 top-right", {M::Radial360, O::Top, false, 0.25f}, 0, {0.75f, 0.75f}, false},
        {"bottom cw 0.5 left", {M::Radial360, O::Bottom, true, 0.5f}, 0, {0.25f, 0.5f}, true},
        {"bottom cw 0.5 right", {M::Radial360, O::Bottom, true, 0.5f}, 0, {0.75f, 0.5f}, false},
        {"right ccw 0.75 bottom-left", {M::Radial360, O::Right, false, 0.75f}, 0, {0.25f, 0.25f}, true},
        {"right ccw 0.75 bottom-right", {M::Radial360, O::Right, false, 0.75f}, 0, {0.75f, 0.25f}, false},
        // Limits: nothing at 0, everything at 1, and out-of-range amounts are clamped.
        {"radial 0", {M::Radial360, O::Top, true, 0.0f}, 0, {0.5f, 0.9f}, false},
        {"radial 1", {M::Radial360, O::Top, true, 1.0f}, 0, {0.45f, 0.9f}, true},
        {"horizontal 1.5", {M::Horizontal, O::Left, true, 1.5f}, 0, {0.95f, 0.5f}, true},
        {"horizontal -1", {M::Horizontal, O::Left, true, -1.0f}, 0, {0.05f, 0.5f}, false},
        // Fill is in the image's own frame: rotated 90 degrees, its left edge is at the bottom.
        {"rotated left 0.5 bottom", {M::Horizontal, O::Left, true, 0.5f}, 90, {0.5f, 0.25f}, true},
        {"rotated left 0.5 top", {M::Horizontal, O::Left, true, 0.5f}, 90, {0.5f, 0.75f}, false},
    };
    const QuadTransform place{{180, 320}, {120, 120}, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuadTransform q = place;
        q.rotationDegrees = c.rotation;
        const Image img = renderInterfaceOnly([&] { renderer->drawQuad(q, Color::white(), {}, c.fill); });
        const float x = place.centre.x + (c.sample.x - 0.5f) * place.size.x;
        const float y = place.centre.y + (c.sample.y - 0.5f) * place.size.y;
        EXPECT_EQ(lit(screenPixelFromBottom(img, x, y)), c.filled);
    }
}

TEST_F(RendererTest, TextAlignsToItsAnchor) {
    struct Case {
        TextAlign align;
        // Expected side of the anchor the glyphs fall on: -1 left/below, 0 around, +1 right/above.
        int side, up;
    };
    const Case cases[] = {
        {{HAlign::Left, VAlign::Bottom}, +1, +1},
        {{HAlign::Right, VAlign::Top}, -1, -1},
        {{HAlign::Center, VAlign::Middle}, 0, 0},
    };
    const Vec2 anchor{180, 320};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side * 10 + c.up);
        const Image img = renderInterfaceOnly([&] { renderer->drawText("HEH", anchor, 40, Color::white(), c.align); });
        int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
        for (int y = 0; y < img.height; ++y) {
            for (int x = 0; x < img.width; ++x) {
                if (!lit(img.pixel(x, y))) continue;
                const int fromBottom = img.height - 1 - y;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, fromBottom), maxY = std::max(maxY, fromBottom);
            }
        }
        ASSERT_GE(maxX, 0) << "no text drawn";
        const float width = renderer->measureText("HEH", 40).x;
        EXPECT_NEAR(maxX - minX, width, 10.0f);
        if (c.side > 0) {
            EXPECT_NEAR(minX, anchor.x, 6);
        }
        if (c.side < 0) {
            EXPECT_NEAR(maxX, anchor.x, 6);
        }
        if (c.side == 0) {
            EXPECT_NEAR((minX + maxX) * 0.5f, anchor.x, 4);
        }
        if (c.up > 0) {
            EXPECT_GE(minY, anchor.y);
        }
        if (c.up < 0) {
            EXPECT_LE(maxY, anchor.y);
        }
        if (c.up == 0) {
            EXPECT_TRUE(minY < anchor.y && maxY > anchor.y);
        }
    }
}

TEST(TextMeasure, Utf8DecodingAndFallbacks) {
    struct Case {
        std::string_view bytes;
        char32_t first;
        std::size_t consumed;
    };
    const Case cases[] = {
        {"A", U'A', 1},
        {"\xC3\xA9", 0xE9, 2},        // é
        {"\xE2\x82\xAC", 0x20AC, 3},  // €
        {"\xF0\x9F\x99\x82", 0x1F642, 4},
        {"\xFF", 0xFFFD, 1},   // not a lead byte
        {"\xC3", 0xFFFD, 1},   // cut short
        {"\xE2(", 0xFFFD, 1},  // continuation missing
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(decodeUtf8(c.bytes, pos), c.first);
        EXPECT_EQ(pos, c.consumed);
    }
}

TEST_F(RendererTest, MeasureTextScalesAndStacksLines) {
    const Vec2 one = renderer->measureText("Score 120", 20);
    const Vec2 twice = renderer->measureText("Score 120", 40);
    EXPECT_GT(one.x, 0);
    EXPECT_NEAR(twice.x, 2 * one.x, 0.01f);
    EXPECT_NEAR(twice.y, 2 * one.y, 0.01f);
    const Vec2 lines = renderer->measureText("Score 120\nx2", 20);
    EXPECT_FLOAT_EQ(lines.x, one.x);
    EXPECT_GT(lines.y, 1.8f * one.y);
    // Characters outside the baked ranges draw as '?'; Latin-1 ones are baked.
    EXPECT_FLOAT_EQ(renderer->measureText("\xE2\x82\xAC", 20).x, renderer->measureText("?", 20).x);
    EXPECT_NE(renderer->measureText("\xC3\xA9", 20).x, renderer->measureText("?", 20).x);
    EXPECT_GT(renderer->measureText("W", 20, true).x, renderer->measureText("W", 20, false).x);
}

TEST_F(RendererTest, BlendShapeMovesTheMeshOnTheGpu) {
    MeshData data = meshes::quad(2, 2);
    data.blendDeltas.assign(data.positions.size(), {6, 0, 0});
    GpuMesh mesh(data);
    const CameraView cams[] = {blackCamera()};
    auto centreAt = [&](float weight) {
        renderer->beginFrame({});
        DrawItem d;
        d.mesh = &mesh;
        d.material.unlit = true;
        d.blendWeight = weight;
        renderer->draw(d);
        renderer->endFrame(cams);
        return context->readPixels().pixel(kScreenW / 2, kScreenH / 2);
    };
    // The quad spans x in [-1, 1] and moves 6 units right at full weight.
    EXPECT_TRUE(lit(centreAt(0)));
    EXPECT_TRUE(lit(centreAt(10)));
    EXPECT_FALSE(lit(centreAt(50)));
    EXPECT_FALSE(lit(centreAt(100)));
}

// Objects wholly outside the view cost no draw call; one that only reaches into it, or that its
// blend shape carries into it, is still drawn.
TEST_F(RendererTest, OnlyObjectsThatMayShowAreDrawn) {
    GpuMesh cube(meshes::box({1, 1, 1}));
    MeshData sliding = meshes::quad(1, 1);
    sliding.blendDeltas.assign(sliding.positions.size(), {-40, 0, 0});  // from far right to the centre
    GpuMesh slider(sliding);
    const CameraView cam = blackCamera();
    int edgeX = 0, edgeY = 0;
    worldToPixel(cam, {0, 0, 0}, kScreenW, kScreenH, edgeX, edgeY);
    struct Case {
        const char* what;
        const GpuMesh* mesh;
        Vec3 position;
        Vec3 scale;
        float blendWeight;
        bool drawn;
    };
    // The camera at z = -5 looks along +z with a 50 degree field; its far plane is at 500.
    const Case cases[] = {
        {"in front", &cube, {0, 0, 0}, {1, 1, 1}, 0, true},
        {"behind the camera", &cube, {0, 0, -8}, {1, 1, 1}, 0, false},
        {"past the far plane", &cube, {0, 0, 600}, {1, 1, 1}, 0, false},
        {"far to the left", &cube, {-40, 0, 0}, {1, 1, 1}, 0, false},
        {"far to the left, but scaled into view", &cube, {-40, 0, 0}, {82, 1, 1}, 0, true},
        {"its blend shape brings it into view", &slider, {40, 0, 0}, {1, 1, 1}, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer->beginFrame({});
        DrawItem d;
        d.mesh = c.mesh;
        d.model = Mat4::translation(c.position) * Mat4::scaling(c.scale);
        d.material.unlit = true;
        d.material.doubleSided = true;
        d.blendWeight = c.blendWeight;
        renderer->draw(d);
        const CameraView cams[] = {cam};
        renderer->endFrame(cams);
        EXPECT_EQ(renderer->lastDrawCalls(), c.drawn ? 1 : 0);
        EXPECT_EQ(lit(context->readPixels().pixel(edgeX, edgeY)), c.drawn);
    }
}

// The sky is drawn after the opaque objects: it fills only what they left.
TEST_F(RendererTest, SkyFillsOnlyWhatObjectsLeave) {
    GpuMesh cube(meshes::box({1, 1, 1}));
    CameraView cam = lookingCamera({0, 0, -5}, {0, 0, 0});
    Environment env;
    env.sky.top = env.sky.horizon = env.sky.bottom = {0, 0, 1, 1};
    renderer->beginFrame(env);
    DrawItem d;
    d.mesh = &cube;
    d.material.unlit = true;
    d.material.baseColor = {1, 0, 0, 1};
    renderer->draw(d);
    const CameraView cams[] = {cam};
    renderer->endFrame(cams);
    const Image img = context->readPixels();
    const Color centre = img.pixel(kScreenW / 2, kScreenH / 2), corner = img.pixel(2, 2);
    EXPECT_GT(centre.r, 0.9f);
    EXPECT_LT(centre.b, 0.1f);
    EXPECT_GT(corner.b, 0.9f);
    EXPECT_LT(corner.r, 0.1f);
}

TEST_F(RendererTest, TransparentItemsBlendBackToFront) {
    GpuMesh quad(meshes::quad(3, 3));
    const CameraView cams[] = {blackCamera()};
    renderer->beginFrame({});
    // Submitted near first: without sorting the far one would be blended over it.
    renderer->draw(blendedLayer(quad, 1, {1, 0, 0, 0.7f}));
    renderer->draw(blendedLayer(quad, 3, {0, 0, 1, 0.7f}));
    renderer->endFrame(cams);
    const Color c = context->readPixels().pixel(kScreenW / 2, kScreenH / 2);
    EXPECT_GT(c.r, 0.6f);
    EXPECT_GT(c.b, 0.1f);  // the far layer still shows through
    EXPECT_GT(c.r, c.b + 0.3f);
}

// Items that look alike are drawn as one mesh, each still where its own pose and blend shape
// put it; blended ones only in unbroken runs, so that the order back to front holds.
TEST_F(RendererTest, ItemsThatLookAlikeDrawAsOne) {
    GpuMesh cube(meshes::box({1, 1, 1}));
    MeshData sliding = meshes::box({1, 1, 1});
    sliding.blendDeltas.assign(sliding.positions.size(), {3, 0, 0});
    GpuMesh slider(sliding);
    const CameraView cam = blackCamera({0, 0, -8});
    auto box = [](const GpuMesh& mesh, Vec3 at, Color colour, float turn = 45, float blendWeight = 0) {
        DrawItem d;
        d.mesh = &mesh;
        d.model =
            Mat4::translation(at) * Mat4::rotation(Quat::fromEuler(0, 0, turn)) * Mat4::scaling({0.6f, 0.6f, 0.6f});
        d.material.unlit = true;
        d.material.baseColor = colour;
        d.blendWeight = blendWeight;
        return d;
    };
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
    renderer->beginFrame({});
    renderer->draw(box(cube, {-1.8f, 0, 0}, red));
    renderer->draw(box(cube, {0, 1.5f, 0}, green));
    renderer->draw(box(cube, {0, -1.5f, 0}, red));
    renderer->draw(box(slider, {-1, 0, 0}, red, 0, 100));  // its blend shape carries it to x = 0.8
    const CameraView cams[] = {cam};
    renderer->endFrame(cams);
    EXPECT_EQ(renderer->lastDrawCalls(), 2);
    const Image img = context->readPixels();
    auto at = [&](Vec3 world) {
        int x = 0, y = 0;
        worldToPixel(cam, world, kScreenW, kScreenH, x, y);
        return img.pixel(x, y);
    };
    struct Spot {
        Vec3 world;
        Color expected;
    };
    const Spot spots[] = {{{-1.8f, 0, 0}, red}, {{0, 1.5f, 0}, green},       {{0, -1.5f, 0}, red},
                          {{0.8f, 0, 0}, red},  {{0, 0, 0}, Color::black()}, {{-1, 0, 0}, Color::black()}};
    for (const Spot& s : spots) {
        SCOPED_TRACE(testing::Message() << s.world.x << ", " << s.world.y);
        const Color c = at(s.world);
        EXPECT_NEAR(c.r, s.expected.r, 0.05f);
        EXPECT_NEAR(c.g, s.expected.g, 0.05f);
    }

    // Back to front: red, red, blue, red. The two far reds are one draw; the near one is not
    // drawn with them, or the blue would end up over it.
    GpuMesh quad(meshes::quad(3, 3));
    renderer->beginFrame({});
    for (const auto& [z, c] : {std::pair{1.0f, Color{1, 0, 0, 0.7f}}, std::pair{2.0f, Color{0, 0, 1, 0.7f}},
                               std::pair{3.0f, Color{1, 0, 0, 0.7f}}, std::pair{4.0f, Color{1, 0, 0, 0.7f}}})
        renderer->draw(blendedLayer(quad, z, c));
    renderer->endFrame(cams);
    EXPECT_EQ(renderer->lastDrawCalls(), 3);
    const Color c = context->readPixels().pixel(kScreenW / 2, kScreenH / 2);
    EXPECT_GT(c.r, c.b + 0.3f);
    EXPECT_GT(c.b, 0.1f);
}

// The scene's meshes carry a squash blend shape: a box, plane or quad keeps its faces' normals at
// every weight of it and is lit at its corners, while a blend that tilts a face is not.
TEST_F(RendererTest, AMeshIsLitAtItsCornersOnlyIfItsFacesKeepTheirNormalsUnderItsBlend) {
    MeshData tilting = meshes::quad();
    tilting.blendDeltas.assign(tilting.positions.size(), Vec3{0, 0, 0});
    tilting.blendDeltas[0] = {0, 0, 0.5f};
    const struct {
        const char* name;
        MeshData mesh;
        bool faceted;
    } cases[] = {
        {"squashed box", builtinMesh("box", {}), true},   {"squashed plane", builtinMesh("plane", {}), true},
        {"squashed quad", builtinMesh("quad", {}), true}, {"squashed sphere", builtinMesh("sphere", {}), false},
        {"a blend that tilts a face", tilting, false},
    };
    for (const auto& c : cases) EXPECT_EQ(GpuMesh(c.mesh).faceted(), c.faceted) << c.name;
}

// Each material is drawn by a build of the mesh program holding only what it uses: no lighting
// when unlit, the light at each pixel, or at the corners of a mesh whose corners carry their
// faces' normals, a texture or none. Items of every build in one pass, in the same colour, each
// keep their own look (what was sent to one build is not taken as sent to another), and every
// lit one takes the light as the face meets it.
TEST_F(RendererTest, EveryBuildOfTheMeshProgramInOnePassKeepsItsOwnLook) {
    GpuMesh faceted(meshes::quad(0.5f, 0.5f));
    MeshData bentData = meshes::quad(0.5f, 0.5f);
    bentData.normals[0] = normalized(Vec3{0.3f, 0, -1});  // flat shading takes the face's normal
    GpuMesh bent(bentData);
    ASSERT_TRUE(faceted.faceted());
    ASSERT_FALSE(bent.faceted());
    const std::uint32_t white = renderer->sprite(BuiltinSprite::WhiteSquare).texture;
    const struct {
        const char* name;
        const GpuMesh* mesh;
        bool unlit, flat;
        std::uint32_t texture;
    } cases[] = {
        {"unlit", &faceted, true, true, 0},
        {"faceted", &faceted, false, true, 0},
        {"smooth", &faceted, false, false, 0},
        {"textured", &faceted, false, true, white},
        {"flat, bent normals", &bent, false, true, 0},
    };
    const CameraView cam = blackCamera();
    auto rowY = [](std::size_t i) { return -1.6f + 0.8f * static_cast<float>(i); };
    // Head on, and at 60 degrees to the faces: half the light.
    for (const auto& [direction, share] : {std::pair{Vec3{0, 0, 1}, 1.0f}, std::pair{Vec3{0.866f, 0, 0.5f}, 0.5f}})
        for (const float intensity : {1.0f, 0.5f}) {
            Environment env;
            env.light.direction = direction;
            env.light.colour = {1, 1, 1, 1};
            env.light.ambient = {0, 0, 0, 1};
            env.light.intensity = intensity;
            renderer->beginFrame(env);
            for (std::size_t i = 0; i < std::size(cases); ++i) {
                DrawItem d;
                d.mesh = cases[i].mesh;
                d.model = Mat4::translation({0, rowY(i), 0});
                d.material.baseColor = {1, 0, 0, 1};
                d.material.unlit = cases[i].unlit;
                d.material.flatShading = cases[i].flat;
                d.material.texture = cases[i].texture;
                renderer->draw(d);
            }
            const CameraView cams[] = {cam};
            renderer->endFrame(cams);
            const Image img = context->readPixels();
            for (std::size_t i = 0; i < std::size(cases); ++i) {
                int px = 0, py = 0;
                worldToPixel(cam, {0, rowY(i), 0}, kScreenW, kScreenH, px, py);
                const Color c = img.pixel(px, py);
                EXPECT_LT(c.g + c.b, 0.05f) << cases[i].name;
                EXPECT_NEAR(c.r, cases[i].unlit ? 1.0f : intensity * share, 0.03f)
                    << cases[i].name << ", intensity " << intensity << ", share " << share;
            }
        }
}

TEST_F(RendererTest, NormalsCameraWritesViewSpaceNormalsIntoTarget) {
    GpuMesh box(meshes::box());
    RenderTarget target(64, 64);
    CameraView normals = blackCamera({0, 0, -4}, {0, 0, 0});
    normals.proj = Mat4::perspective(40, 1, 0.3f, 100);
    normals.mode = ShadingMode::Normals;
    normals.target = &target;
    renderer->beginFrame({});
    DrawItem d;
    d.mesh = &box;
    d.material.baseColor = {1, 0, 0, 1};
    renderer->draw(d);
    DrawItem glass = d;
    glass.transparent = true;  // transparent objects do not take part in the normals pass
    glass.model = Mat4::translation({0, 0, -1.5f});
    renderer->draw(glass);
    const CameraView cams[] = {normals};
    renderer->endFrame(cams);
    // The face towards the camera has view normal (0, 0, -1), coded as (0.5, 0.5, 0).
    const Color c = target.readPixels().pixel(32, 32);
    EXPECT_NEAR(c.r, 0.5f, 0.02f);
    EXPECT_NEAR(c.g, 0.5f, 0.02f);
    EXPECT_NEAR(c.b, 0.0f, 0.02f);
    EXPECT_NE(target.colourTexture(), 0u);
}

TEST_F(RendererTest, CamerasDrawInOrderWithViewportsAndLayerMasks) {
    GpuMesh box(meshes::box());
    CameraView back = blackCamera();
    back.clear = {0, 1, 0, 1};
    back.order = 0;
    back.layerMask = 0;  // draws nothing but its clear
    CameraView front = blackCamera();
    front.order = 5;
    front.viewport = {0.5f, 0, 0.5f, 1};
    front.clear = {0, 0, 1, 1};
    front.layerMask = 1u << 3;
    auto item = [&](int layer, Color c) {
        DrawItem d;
        d.mesh = &box;
        d.layer = layer;
        d.material = {c, {}, true, true};
        return d;
    };
    renderer->beginFrame({});
    renderer->draw(item(3, {1, 0, 0, 1}));
    renderer->draw(item(4, Color::white()));  // in no camera's mask
    // Listed front first: order, not list position, decides.
    const CameraView cams[] = {front, back};
    renderer->endFrame(cams);
    const Image img = context->readPixels();
    const Color left = img.pixel(40, kScreenH / 2);
    const Color rightEdge = img.pixel(kScreenW - 3, 5);
    const Color rightCentre = img.pixel(kScreenW * 3 / 4, kScreenH / 2);
    EXPECT_GT(left.g, 0.9f);         // back camera's clear, untouched by the front camera
    EXPECT_GT(rightEdge.b, 0.9f);    // front camera's clear inside its viewport
    EXPECT_GT(rightCentre.r, 0.9f);  // layer 3 box, unlit red
    EXPECT_LT(rightCentre.g + rightCentre.b, 0.1f);
}

}  // namespace
}  // namespace qf::test
