/*
 * Turns one declared field of a live object into data text and back, going through the field's own
 * kind. Setting parses the text, loads it straight into the field and checks the limits; a refusal
 * reloads text taken just before. The shorter setter supplies a context that refuses references,
 * templates, assets and layers.
 */
#include "platform/data/field_text.hpp"

#include "platform/data/read_file.hpp"

namespace qf {

namespace {

class NoReferences final : public LoadContext {
public:
    // Keeps a reference to the name, so the FieldInfo must outlive this context.
    explicit NoReferences(const std::string& field) : field_(field) {}
    void resolveObjectLater(std::string_view, std::function<void(SceneObject*)>) override { refuse("references"); }
    void resolveComponentLater(std::string_view, bool (*)(Component*), std::string_view,
                               std::function<void(Component*)>) override {
        refuse("references");
    }
    SceneObject* loadTemplate(std::string_view) override { refuse("templates"); }
    Asset* loadAsset(std::string_view, bool (*)(Asset*), std::string_view) override { refuse("assets"); }
    int layerByName(std::string_view) override { refuse("layers"); }

private:
    [[noreturn]] void refuse(const char* what) const {
        throw DataError(field_ + ": " + what + " are set in the scene file, not here");
    }
    const std::string& field_;
};

}  // namespace

std::string fieldText(Live& target, const FieldInfo& field) {
    DataWriter out;
    field.kind->dump(field.access(target), out);
    return out.text();
}

void fieldText(Live& target, const FieldInfo& field, std::string& out, std::string& scratch) {
    DataWriter writer(out, scratch);
    field.kind->dump(field.access(target), writer);
}

void setFieldFromText(Live& target, const FieldInfo& field, std::string_view text) {
    NoReferences ctx(field.name);
    setFieldFromText(target, field, text, ctx);
}

void setFieldFromText(Live& target, const FieldInfo& field, std::string_view text, LoadContext& ctx) {
    nlohmann::json value;
    try {
        value = parseDataText(text, field.name);
    } catch (const DataError&) {
        // A bare word such as Go does not parse and becomes a string, while 2.5 parses and stays a
        // number.
        value = std::string(text);
    }
    // A value the field refuses, by kind or by limits, leaves it as it was.
    void* live = field.access(target);
    // Taken before loading, because load writes into the live field and the limits can only be
    // checked afterwards.
    const std::string before = fieldText(target, field);
    try {
        field.kind->load(live, DataValue(&value), ctx);
        field.limits.check(*field.kind, live);
    } catch (const DataError& e) {
        const nlohmann::json old = parseDataText(before, field.name);
        field.kind->load(live, DataValue(&old), ctx);
        throw DataError(field.name + ": " + e.what());
    }
}

}  // namespace qf
