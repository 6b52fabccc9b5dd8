// Data the level end cannot work with is refused when the scene is loaded, with the file, the
// place and the problem.
#include "ending_fixture.hpp"

namespace qf::endingtest {
namespace {

// Builds a runway that is valid until the given fields are added. They come last in the object and
// start with a comma, and a key that is already there, such as minDz, is meant to replace the
// earlier value. Each case can thus spoil one thing and leave the rest in order.
std::string runway(std::string_view fields) {
    return R"({"name": "Runway", "components": [{"type": "LevelEnding", "fields": {"colors": [[1,0,0,1],[0,1,0,1],[0,0,1,1],
        [1,1,0,1],[0,1,1,1],[1,0,1,1],[1,1,1,1],[0,0,0,1],[0.5,0.5,0.5,1],[1,0.5,0,1]],
        "levelEndingMultipl": {"template": "tests/ending/data/block.json"}, "diamond": {"template": "tests/ending/data/diamond.json"},
        "minDz": 5, "maxDz": 10, "maxZ": 60)" +
           std::string(fields) + "}}]}";
}

class RefusalsTest : public EndingTest {};

// With three colours the tint index is the multiplier AND 3: 1 and 2 find an entry, but 3 AND 3 is
// 3, one past the last index. The case with minDz -3 and maxDz 3 keeps the two in order, so the
// sign alone is wrong.
TEST_F(RefusalsTest, PlainlyWrongDataNamesItsPlace) {
    struct Case {
        std::string objects;
        // The place is the part of the message that leads to the field; some cases include the
        // object's path and component, others just the field.
        const char* place;
        const char* problem;
    } const cases[] = {
        {runway(R"(, "minDz": 0)"), "fields.minDz", "more than 0"},
        {runway(R"(, "minDz": -3, "maxDz": 3)"), "fields.minDz", "more than 0"},
        {runway(R"(, "maxDz": 2)"), "fields.maxDz", "at least minDz"},
        {runway(R"(, "colors": [])"), "fields.colors", "empty"},
        {runway(R"(, "colors": [[1,0,0,1],[0,1,0,1],[0,0,1,1]])"), "fields.colors",
         "multiplier 3 without a colour (3 AND 3 = 3)"},
        {runway(R"(, "levelEndingMultipl": {"template": "tests/ending/data/diamond.json"})"),
         "fields.levelEndingMultipl", "needs a LevelEndingMultipl"},
        {runway(R"(, "diamond": null)"), "fields.diamond", "must be set"},
        {R"({"name": "Gem", "components": [{"type": "AnimateToCorner"}]})", "/Gem:AnimateToCorner: fields.meter",
         "must be set"},
        {R"({"name": "S", "components": [{"type": "ScoreCounter", "fields": {"scoreText": "/S:Text", "extraScore": []}}, {"type": "Text"}]})",
         "fields.extraScore", "empty"},
        {R"({"name": "S", "components": [{"type": "ScoreCounter", "fields": {"scoreText": "/S:Text", "extraScore": ["/Game"]}}, {"type": "Text"}]})",
         "fields.extraScore[0]", "with a Text"},
        {R"({"name": "Bar", "components": [{"type": "UpdateProgressBar"}]})",
         "/Bar:UpdateProgressBar: fields.progressFillbar", "must be set"},
        {R"({"name": "Page", "components": [{"type": "LevelWinPage", "fields": {"levelText": "/Game/Coins:Text",
            "currentLevelImage": "/Page:SpriteRenderer", "nextLevelImage": "/Page:SpriteRenderer", "levelImages": ["a.png"],
            "fillImages": ["/Page:Image", "/Page:Image"], "particles": ["/Page"], "player": "/Game:Player"}},
            {"type": "SpriteRenderer"}, {"type": "RectArea"}, {"type": "Image"}]})",
         "fields.particles", "1 entries, fewer than the 2 fillImages"},
        {R"({"name": "CC", "components": [{"type": "CoinsCollect"}]})", "fields.collectPs", "must be set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        // The objects should be refused on loading, and the text of that refusal is what gets
        // checked.
        const std::string message = refusal(c.objects);
        // File, place and problem are looked for separately, so the wording around them may
        // change. The whole message is printed when one is absent.
        EXPECT_NE(message.find("test.json"), std::string::npos) << message;
        EXPECT_NE(message.find(c.place), std::string::npos) << message;
        EXPECT_NE(message.find(c.problem), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace qf::endingtest
