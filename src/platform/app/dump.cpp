/*
 * Turns a world and its extras into one JSON document, built through a single DataWriter that
 * every helper writes into. dumpState walks the roots and writeTree passes each object below them
 * to writeObject, so the objects form one flat array in which a child is placed only by its path.
 * Keys, values and begin/end calls must stay paired across the helpers.
 */
#include "platform/app/dump.hpp"

#include <nlohmann/json.hpp>

#include "platform/app/session_tools.hpp"
#include "platform/scene/data_value.hpp"

namespace qf {

namespace {

void writeVec(DataWriter& out, Vec3 v) {
    out.beginArray();
    out.value(static_cast<double>(v.x));
    out.value(static_cast<double>(v.y));
    out.value(static_cast<double>(v.z));
    out.endArray();
}

// Each field's kind writes its own value, so the loop needs no case per field type. `type` must
// describe `target` itself, since the field is reached through that object.
void writeFields(DataWriter& out, Live& target, const TypeInfo& type) {
    out.beginObject();
    for (const FieldInfo& f : type.fields) {
        out.key(f.name);
        f.kind->dump(f.access(target), out);
    }
    out.endObject();
}

void writeObject(DataWriter& out, const SceneObject& o) {
    out.beginObject();
    out.key("path");
    out.value(o.path());
    out.key("active");
    out.value(o.activeSelf());
    out.key("activeInHierarchy");
    out.value(o.activeInHierarchy());
    out.key("layer");
    out.value(o.layer());
    out.key("tag");
    out.value(std::string_view(o.tag()));
    out.key("position");
    writeVec(out, o.position());
    out.key("euler");
    writeVec(out, o.euler());
    out.key("scale");
    writeVec(out, o.localScale());
    out.key("components");
    out.beginArray();
    for (const auto& c : o.components()) {
        out.beginObject();
        out.key("type");
        out.value(c->typeName());
        out.key("enabled");
        out.value(c->enabled());
        out.key("fields");
        writeFields(out, *c, c->type());
        out.endObject();
    }
    out.endArray();
    out.endObject();
}

// Objects in hierarchy order, each before its children, walked without recursion.
void writeTree(DataWriter& out, const SceneObject& root) {
    // Used as a stack: children go on last to first so that the first is taken next. If A holds B
    // and C, C then B are pushed, and B with everything below it comes out before C.
    std::vector<const SceneObject*> pending{&root};
    while (!pending.empty()) {
        const SceneObject* o = pending.back();
        pending.pop_back();
        writeObject(out, *o);
        const auto& children = o->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    }
}

}  // namespace

std::string dumpState(const World& world, const DumpExtras& extras) {
    DataWriter out;
    out.beginObject();
    out.key("frame");
    out.value(static_cast<int64_t>(world.time().frameCount));
    out.key("scene");
    out.value(std::string_view(world.sceneName()));
    out.key("objects");
    out.beginArray();
    for (const SceneObject* r : world.roots()) writeTree(out, *r);
    out.endArray();
    out.key("store");
    out.beginObject();
    // With no store the object is empty but its key remains, unlike "tools", which is left out
    // when there are none.
    if (extras.store)
        for (const auto& [k, v] : extras.store->entries()) {
            out.key(k);
            out.value(static_cast<int64_t>(v));
        }
    out.endObject();
    out.key("listenerVolume");
    out.value(extras.listenerVolume);
    out.key("haptics");
    out.beginArray();
    for (HapticPattern p : extras.haptics) out.value(hapticName(p));
    out.endArray();
    if (extras.tools) {
        out.key("tools");
        out.beginObject();
        extras.tools->dumpTo(out);
        out.endObject();
    }
    out.endObject();

    // Analytics events are already JSON lines; they go in as objects.
    auto& root = *static_cast<nlohmann::ordered_json*>(out.root());
    // Starting from an empty array keeps the key in a run without events. ordered_json keeps
    // insertion order, so it comes last; parse throws on a line that is not valid JSON.
    root["analytics"] = nlohmann::ordered_json::array();
    for (const AnalyticsEvent& e : extras.analytics)
        root["analytics"].push_back(nlohmann::ordered_json::parse(analyticsJson(e)));
    // Store keys come from a file and may not be UTF-8; they are replaced, not refused.
    return root.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace qf
