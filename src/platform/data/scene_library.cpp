/*
 * Builds scenes, templates and assets from data files into a World. For each file a FileContext
 * creates the objects or loads the fields, collects references and resolves them once everything
 * exists; components are then checked. A scene is built as one bulk load that is abandoned on any
 * failure. Templates and assets are cached by normalised path, and stacks of files in progress
 * catch cycles. Loads also record the files they name, from which the current scene's full list is
 * gathered. Forgetting files empties the caches but keeps the old objects alive until they are
 * released.
 */
#include "platform/data/scene_library.hpp"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>

#include "platform/data/data_path.hpp"
#include "platform/data/read_file.hpp"
#include "platform/kits/log.hpp"
#include "platform/kits/quote.hpp"
#include "platform/scene/types.hpp"

namespace qf {

using json = nlohmann::json;

namespace {

// A root has depth 1 and its grandchild depth 3. heightOf counts the same way, so the two can be
// added and compared with kMaxObjectDepth.
int depthOf(const SceneObject& o) {
    int d = 1;
    for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

// Levels of objects from the root down to the deepest descendant, counting the root.
int heightOf(const SceneObject& root) {
    int height = 0;
    // An explicit stack of objects with their levels, so that measuring a deep tree takes no call
    // stack.
    std::vector<std::pair<const SceneObject*, int>> stack{{&root, 1}};
    while (!stack.empty()) {
        auto [o, d] = stack.back();
        stack.pop_back();
        height = std::max(height, d);
        for (const SceneObject* c : o->children()) stack.emplace_back(c, d + 1);
    }
    return height;
}

}  // namespace

// One file being loaded: where we are in it, and the references that wait for every
// object of the file to exist.
class FileContext final : public LoadContext {
public:
    FileContext(SceneLibrary& lib, std::string file, SceneObject* templateRoot)
        : lib_(lib), file_(std::move(file)), templateRoot_(templateRoot) {
        // The destructor pops the last entry without looking at it, so contexts must end in the
        // reverse order of their creation, as locals do. The library holds this address, hence no
        // copying.
        lib_.contexts_.push_back(this);
    }
    ~FileContext() override { lib_.contexts_.pop_back(); }
    FileContext(const FileContext&) = delete;
    FileContext& operator=(const FileContext&) = delete;

    // "FILE: PLACE: " for this file, where it now is.
    std::string placeInFile() const {
        const std::string w = where();
        return file_ + ": " + (w.empty() ? "" : w + ": ");
    }

    // Places are kept as a stack of short segments and joined only for a message.
    struct Place {
        FileContext& ctx;
        // The segment goes away when the Place leaves scope, on a throw too. A message must
        // therefore be put together while the Place is alive, which is why errors are turned into
        // fail calls inside its scope.
        Place(FileContext& c, std::string segment) : ctx(c) { ctx.places_.push_back(std::move(segment)); }
        ~Place() { ctx.places_.pop_back(); }
    };

    // A deep place keeps its first and last steps, so the message stays short.
    std::string where() const {
        // Up to 15 segments are shown whole. With 20, resume starts at 10, so segments 0 to 3 are
        // printed, then the dots, then 10 to 19; if segment 10 is an index such as [0], resume
        // steps back to 9 to keep its list name. It stops at 5 at the lowest, so the dots always
        // stand for at least one segment.
        constexpr std::size_t head = 4, tail = 10;
        std::size_t resume = places_.size();
        if (places_.size() > head + tail + 1) {
            resume = places_.size() - tail;
            while (resume > head + 1 && places_[resume][0] == '[') --resume;  // "children[0]" stays whole
        }
        std::string s;
        for (std::size_t i = 0; i < places_.size(); ++i) {
            if (i == head && resume < places_.size()) {
                s += " > ...";
                // The loop's own increment then lands exactly on resume.
                i = resume - 1;
                continue;
            }
            const std::string& p = places_[i];
            // Index segments join without a separator, so "children" and "[0]" become children[0].
            if (!s.empty() && p[0] != '[') s += " > ";
            s += p;
        }
        return s;
    }

    [[noreturn]] void fail(const std::string& problem) const {
        const std::string w = where();
        throw DataError(file_ + ": " + (w.empty() ? "" : w + ": ") + problem);
    }

    void resolveObjectLater(std::string_view path, std::function<void(SceneObject*)> fixup) override {
        // The place is stored as text now, because the stack will have moved on by the time
        // resolveAll runs. The null third member marks this as a reference to an object, not to a
        // component.
        fixups_.push_back({where(), std::string(path), nullptr, {}, std::move(fixup), {}});
    }
    void resolveComponentLater(std::string_view path, bool (*accepts)(Component*), std::string_view expectedType,
                               std::function<void(Component*)> fixup) override {
        fixups_.push_back({where(), std::string(path), accepts, std::string(expectedType), {}, std::move(fixup)});
    }
    SceneObject* loadTemplate(std::string_view file) override {
        // Set while an asset loads. The caller gets a template root that may still be empty and is
        // filled later, so an asset and a template may refer to each other.
        if (deferTemplates) {
            // The whole chain of files down to here, as a template loaded now would be named.
            std::string referrer;
            for (const FileContext* c : lib_.contexts_) referrer += (referrer.empty() ? "" : "in ") + c->placeInFile();
            return nested([&] { return &lib_.deferredTemplate(file, std::move(referrer)); });
        }
        return nested([&] { return &lib_.templateFile(file); });
    }
    Asset* loadAsset(std::string_view file, bool (*accepts)(Asset*), std::string_view expectedType) override {
        Asset& a = *nested([&] { return &lib_.assetFile(file); });
        // Assets are cached by file whatever the caller expects, so the type is tested on every
        // request, not only on the first load.
        if (!accepts(&a))
            throw DataError("asset " + quoteText(file, 120) + " is a " + a.type().name + ", not a " +
                            std::string(expectedType));
        return &a;
    }
    void checkDataFile(std::string_view file) override { lib_.dataPath(file); }
    int layerByName(std::string_view name) override {
        if (auto i = lib_.settings_.layerIndex(name)) return *i;
        throw DataError("unknown layer " + quoteText(name) + " (layers are named in project settings)");
    }

    // A template or asset is loaded on behalf of this file: its errors say so, so that
    // a broken template names the scene and the object that use it.
    template <class Fn>
    auto nested(Fn&& load) -> decltype(load()) {
        try {
            return load();
        } catch (const OutsideDataFolder&) {
            throw;  // the path this file gave is at fault, not the file it names
        } catch (const DataError& e) {
            // Each file on the way out adds its own "in FILE: PLACE", so the message reads from
            // the outermost file to the one at fault.
            throw DataError(std::string("in ") + e.what());
        }
    }
    SceneObject& templateAt(std::string_view file) {
        try {
            return *loadTemplate(file);
        } catch (const DataError& e) {
            fail(e.what());
        }
    }

    // Templates search below their own root, since they are not part of the scene. Scenes and
    // assets search the world from its top: Menu/Page is looked up as /Menu/Page. An empty path is
    // passed on unchanged in both cases.
    SceneObject* findObject(std::string_view path) const {
        if (templateRoot_) {
            if (!path.empty() && path[0] == '/')
                throw DataError("a template refers to its own objects by relative paths, not " + quoteText(path, 120));
            return templateRoot_->findChild(path);
        }
        if (!path.empty() && path[0] != '/') return lib_.world_.find("/" + std::string(path));
        return lib_.world_.find(path);
    }

    // Must run after all objects of the file are built, as a reference may point to one that comes
    // later. A fixup must not register further references, because that would change the list
    // being walked.
    void resolveAll() {
        for (auto& f : fixups_) {
            // Puts back the place recorded with the reference, so fail names where it was written
            // instead of where the load is now.
            places_ = {f.place};
            try {
                std::string_view path = f.path;
                std::string_view typeName;
                if (f.component) {
                    // Door/Handle:Lever asks for the Lever component on Door/Handle. Without a
                    // colon the type name stays empty, and the first component the field accepts
                    // is taken.
                    if (auto colon = path.rfind(':'); colon != std::string_view::npos) {
                        typeName = path.substr(colon + 1);
                        path = path.substr(0, colon);
                    }
                }
                SceneObject* o = findObject(path);
                if (!o) throw DataError("no object at " + quoteText(path, 120));
                if (!f.component) {
                    f.objectFix(o);
                    continue;
                }
                Component* found = nullptr;
                for (const auto& c : o->components()) {
                    // A named type must match exactly and still has to pass the field's own test
                    // below. With several matches, the first in component order wins.
                    if (!typeName.empty() && c->typeName() != typeName) continue;
                    if (f.component(c.get())) {
                        found = c.get();
                        break;
                    }
                }
                if (!found)
                    throw DataError("no " + (typeName.empty() ? f.expected : std::string(typeName)) + " component on " +
                                    quoteText(path, 120));
                f.componentFix(found);
            } catch (const DataError& e) {
                fail(e.what());
            }
        }
        fixups_.clear();
    }

    // Every component of the objects this file put in the world checks how its data fits
    // together; a loop rather than recursion, as scene trees may be deep.
    void checkComponents() {
        forEachBuiltComponent([&](const SceneObject& o, Component& c) {
            try {
                c.checkLoaded();
            } catch (const DataError& e) {
                // The object's path and component type stand in for the place stack, which no
                // longer follows the objects by now.
                throw DataError(file_ + ": " + o.path() + ":" + std::string(c.typeName()) + ": " + e.what());
            }
        });
    }

    void checkTemplate(const SceneObject& root) {
        // buildObject does not record a root it was handed, so the walk is given its starting
        // point here.
        builtRoots_ = {&root};
        checkComponents();
    }

    // Once every component has passed its checks.
    void announceLoaded() {
        forEachBuiltComponent([](const SceneObject&, Component& c) { c.whenLoaded(); });
    }

    template <class Visit>
    void forEachBuiltComponent(Visit&& visit) {
        // Both the roots and the children are pushed in reverse, so they come off the stack in
        // their stored order, each parent before its children. With children A and B, B is pushed
        // first, and A's whole subtree is visited before B. A visit must not add or remove
        // components, as it runs inside the loop over them.
        std::vector<const SceneObject*> pending(builtRoots_.rbegin(), builtRoots_.rend());
        while (!pending.empty()) {
            const SceneObject& o = *pending.back();
            pending.pop_back();
            for (const auto& c : o.components()) visit(o, *c);
            const auto& children = o.children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
        }
    }

    // --- objects -------------------------------------------------------------------------

    void buildChildren(const DataValue& list, SceneObject* parent) {
        if (!list.isArray()) fail("expected a list of objects, got " + list.kindName());
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Lives for one turn of the loop, so each entry's errors carry its own index.
            Place p(*this, "[" + std::to_string(i) + "]");
            buildObject(list[i], parent, nullptr);
        }
    }

    // Builds one object entry under parent, or into `into` when given (a template root).
    SceneObject& buildObject(const DataValue& v, SceneObject* parent, SceneObject* into) {
        if (!v.isObject()) fail("expected an object entry, got " + v.kindName());
        // Anything else is refused, so a misspelt key gives an error instead of being silently
        // ignored. The comment key is accepted and has no effect.
        static const char* known[] = {
            "name",       "template", "active",           "layer",  "tag",    "position", "euler", "scale",
            "components", "children", "keepAcrossScenes", "parent", "comment"};
        v.forEachMember([&](std::string_view k, DataValue) {
            if (std::find_if(std::begin(known), std::end(known), [&](const char* n) { return k == n; }) ==
                std::end(known))
                fail("unknown object key " + quoteText(k));
        });
        std::string name = str(v, "name", "");
        // A top-level entry may hang itself under an object built earlier in the file, such as
        // a page inside an included template.
        if (auto p = v.member("parent")) {
            Place at(*this, "parent");
            // A nested entry already has its parent from the list it stands in, and a template
            // root has none.
            if (parent || into) fail("only top-level objects name a parent");
            const std::string path = asString(*p);
            try {
                // Looked up at once, unlike other references, because the object cannot be created
                // without its parent. So only what is already built can be found.
                parent = findObject(path);
            } catch (const DataError& e) {
                fail(e.what());
            }
            if (!parent) fail("no object at " + quoteText(path, 120) + " (a parent must come earlier in the file)");
            // The world may also hold objects from outside this file, and a path can find those.
            // Climbing to the top and looking for it among the file's own roots keeps the new
            // object from being hung under one of them.
            const SceneObject* top = parent;
            while (top->parent()) top = top->parent();
            if (std::find(builtRoots_.begin(), builtRoots_.end(), top) == builtRoots_.end())
                fail(quoteText(path, 120) + " was not built by this file; a parent must come earlier in it");
        }
        // Every recursive walk of a hierarchy (building, activation, transforms) stays
        // within the stack because data cannot nest objects deeper than this.
        if (parent && depthOf(*parent) >= kMaxObjectDepth)
            fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        if (auto t = v.member("template"); t && !into) {
            // Named first, so that a failing template says which object refers to it.
            std::optional<Place> named;
            if (!name.empty()) named.emplace(*this, quoteText(name));
            Place p(*this, "template");
            SceneObject& tpl = templateAt(asString(*t));
            // Measured before copying, so a refused copy is never made. Under a parent at depth 3,
            // a template 2 levels high reaches level 5.
            if ((parent ? depthOf(*parent) : 0) + heightOf(tpl) > kMaxObjectDepth)
                fail("a copy of " + quoteText(tpl.templateFile(), 120) + " here would nest objects deeper than " +
                     std::to_string(kMaxObjectDepth) + " levels");
            SceneObject& o = lib_.world_.copy(tpl, parent);
            // Only objects without a parent are recorded; the others are reached from their root
            // when components are checked.
            if (!parent) builtRoots_.push_back(&o);
            if (!name.empty()) o.setName(name);
            std::optional<Place> q;
            if (!named) q.emplace(*this, quoteText(o.name()));
            // Applied to the copy, after the template's own values: a key given here overrides, an
            // absent one keeps what the template set, and listed components and children are added
            // to the copied ones.
            applyObjectKeys(v, o);
            return o;
        }
        // Only a template root gets this far with the key, as the branch above handled every other
        // entry.
        if (v.member("template")) fail("a template file's root cannot itself be a template copy");
        if (name.empty()) fail("an object needs a \"name\"");
        // Both characters have a meaning in reference paths: the slash separates objects, and the
        // colon comes before a component type.
        if (name.find('/') != std::string::npos || name.find(':') != std::string::npos)
            fail("object name " + quoteText(name) + " may not contain '/' or ':'");
        // A template's root was created before its file was read, so it is filled in and renamed
        // here instead of being created again.
        SceneObject& o = into ? *into : lib_.world_.createObject(name, parent);
        if (!into && !parent) builtRoots_.push_back(&o);
        if (into) o.setName(name);
        Place q(*this, quoteText(name));
        applyObjectKeys(v, o);
        return o;
    }

    void applyObjectKeys(const DataValue& v, SceneObject& o) {
        if (auto a = v.member("active"))
            o.setActive(field(*a, "active", [](const DataValue& x) { return x.asBool(); }));
        if (auto l = v.member("layer")) {
            Place p(*this, "layer");
            try {
                if (l->isNumber()) {
                    // Any number, however large, is a layer number and gets that answer.
                    const double d = l->asNumber();
                    // Tested while still a double, because converting an out-of-range double to
                    // int is undefined. -1, 2.5 and 1e30 all end here.
                    if (!l->isInteger() || d < 0 || d > 31)
                        throw DataError("layer numbers go from 0 to 31, got " + detail::numberText(d));
                    o.setLayer(static_cast<int>(d));
                } else {
                    o.setLayer(layerByName(l->asString()));
                }
            } catch (const DataError& e) {
                fail(e.what());
            }
        }
        if (auto t = v.member("tag")) {
            std::string tag = field(*t, "tag", [](const DataValue& x) { return x.asString(); });
            // Checked before it is set, and reported under the tag's own place.
            if (!lib_.settings_.hasTag(tag)) {
                Place p(*this, "tag");
                fail("unknown tag " + quoteText(tag) + " (tags are named in project settings)");
            }
            o.setTag(std::move(tag));
        }
        if (auto p = v.member("position")) o.setLocalPosition(vec3(*p, "position"));
        if (auto e = v.member("euler")) o.setLocalEuler(vec3(*e, "euler"));
        if (auto s = v.member("scale")) o.setLocalScale(vec3(*s, "scale"));
        // Only true has an effect; false is the same as leaving the key out.
        if (auto k = v.member("keepAcrossScenes");
            k && field(*k, "keepAcrossScenes", [](const DataValue& x) { return x.asBool(); }))
            lib_.world_.keepAcrossScenes(o);
        if (auto cs = v.member("components")) {
            Place p(*this, "components");
            if (!cs->isArray()) fail("expected a list of components, got " + cs->kindName());
            // Counts what the object already has, so on a template copy the copied components use
            // up part of the limit: 4 copied and 3 listed make 7. Nothing is added if the sum is
            // too large.
            if (o.components().size() + cs->size() > kMaxComponentsPerObject)
                fail("an object may have at most " + std::to_string(kMaxComponentsPerObject) +
                     " components, this one " + std::to_string(o.components().size() + cs->size()));
            for (std::size_t i = 0; i < cs->size(); ++i) {
                Place q(*this, "[" + std::to_string(i) + "]");
                buildComponent((*cs)[i], o);
            }
        }
        if (auto ch = v.member("children")) {
            Place p(*this, "children");
            // The recursion back into buildObject ends here at the latest level allowed, since
            // every child is checked against kMaxObjectDepth before it is created.
            buildChildren(*ch, &o);
        }
    }

    void buildComponent(const DataValue& v, SceneObject& o) {
        if (!v.isObject()) fail("expected a component entry, got " + v.kindName());
        auto typeValue = v.member("type");
        if (!typeValue) fail("a component needs a \"type\"");
        const std::string typeName = asString(*typeValue);
        const TypeInfo* type = TypeRegistry::instance().find(typeName);
        // Components and assets share one registry, so an asset type is found here too and has to
        // be turned away.
        if (!type || type->isAsset) fail("unknown component type " + quoteText(typeName));
        Place p(*this, typeName);
        v.forEachMember([&](std::string_view k, DataValue) {
            if (k != "type" && k != "enabled" && k != "fields" && k != "comment")
                fail("unknown component key " + quoteText(k) + " (fields go under \"fields\")");
        });
        // Added before its fields are read, because loading writes directly into the component. If
        // a field is then refused, nothing is undone here; the caller drops the whole template or
        // scene.
        Component& c = lib_.world_.addComponent(o, *type);
        if (auto e = v.member("enabled"))
            c.setEnabled(field(*e, "enabled", [](const DataValue& x) { return x.asBool(); }));
        if (auto fs = v.member("fields")) loadFields(*fs, c, *type);
    }

    // Serves components and assets alike. Fields the data leaves out are not touched and keep the
    // values the object was made with.
    void loadFields(const DataValue& fs, Live& target, const TypeInfo& type) {
        if (!fs.isObject()) fail("expected an object of fields, got " + fs.kindName());
        fs.forEachMember([&](std::string_view k, DataValue value) {
            const FieldInfo* f = type.field(k);
            Place p(*this, f ? "fields." + f->name : "fields");
            if (!f) {
                std::string names;
                // Lists only fields that scene data may set, so the message never suggests one
                // that would be refused next.
                for (const auto& x : type.fields)
                    if (x.sceneSet) names += (names.empty() ? "" : ", ") + x.name;
                fail("unknown field " + quoteText(k) + " of " + type.name +
                     (names.empty() ? "" : " (its fields: " + names + ")"));
            }
            if (!f->sceneSet) fail("'" + f->name + "' is run-time state of " + type.name + ", not set by scene data");
            try {
                void* slot = f->access(target);
                f->kind->load(slot, value, *this);
                // The limits look at the value in place, so it has to be loaded first. The refused
                // value stays in the slot, which is fine only because the object is discarded with
                // the failed load.
                f->limits.check(*f->kind, slot);
                // The cast requires every field declared with the dataFile limit to be a
                // std::string.
                if (f->limits.dataFile) checkDataFile(*static_cast<const std::string*>(slot));
            } catch (const DataError& e) {
                fail(e.what());
            }
        });
    }

private:
    template <class Fn>
    std::invoke_result_t<Fn, const DataValue&> field(const DataValue& v, const char* name, Fn&& read) {
        // The place is pushed before reading, so a value of the wrong kind is reported under its
        // key. These helpers turn plain data errors into ones that carry the file and place.
        Place p(*this, name);
        try {
            return read(v);
        } catch (const DataError& e) {
            fail(e.what());
        }
    }
    std::string asString(const DataValue& v) {
        try {
            return v.asString();
        } catch (const DataError& e) {
            fail(e.what());
        }
    }
    std::string str(const DataValue& v, const char* key, const char* fallback) {
        auto m = v.member(key);
        if (!m) return fallback;
        return field(*m, key, [](const DataValue& x) { return x.asString(); });
    }
    Vec3 vec3(const DataValue& v, const char* name) {
        Vec3 out;
        field(v, name, [&](const DataValue& x) {
            basicFieldKind<Vec3>().load(&out, x, *this);
            return 0;
        });
        return out;
    }

    struct Fixup {
        std::string place;
        std::string path;
        // Null for an object reference. When set, it is the test a component must pass, and
        // componentFix is used instead of objectFix.
        bool (*component)(Component*);
        std::string expected;
        std::function<void(SceneObject*)> objectFix;
        std::function<void(Component*)> componentFix;
    };

public:
    bool deferTemplates = false;

private:
    SceneLibrary& lib_;
    std::string file_;
    // Null for scenes and assets, whose paths are looked up in the world.
    SceneObject* templateRoot_;
    std::vector<std::string> places_;
    std::vector<Fixup> fixups_;
    std::vector<const SceneObject*> builtRoots_;  // top-level objects this file made
};

SceneLibrary::SceneLibrary(World& world, ProjectSettings settings, std::filesystem::path dataRoot)
    : world_(world), settings_(std::move(settings)), root_(std::move(dataRoot)) {
    // Refused now rather than at the scene change that would reach it.
    for (std::size_t i = 0; i < settings_.buildScenes.size(); ++i) {
        try {
            // Called for its check alone; the answer is also kept for the later load.
            dataPath(settings_.buildScenes[i]);
        } catch (const DataError& e) {
            throw DataError("scenes/project.json: buildScenes[" + std::to_string(i) + "]: " + e.what());
        }
    }
}

// Gives templates back to the world, so the world must outlive the library.
SceneLibrary::~SceneLibrary() {
    releaseForgotten();
    for (auto& [k, t] : templates_) world_.destroyTemplate(*t);
}

namespace {

// Gathers the files one load uses into `into` while it lives, for the innermost load only.
struct Collect {
    std::vector<std::vector<std::string>*>& stack;
    Collect(std::vector<std::vector<std::string>*>& s, std::vector<std::string>& into) : stack(s) {
        stack.push_back(&into);
    }
    ~Collect() { stack.pop_back(); }
};

}  // namespace

// Lists the current scene's file and all it uses, directly or through templates and assets. The
// scene comes first, and before any successful load the list is empty.
std::vector<std::filesystem::path> SceneLibrary::sceneFiles() const {
    std::vector<std::filesystem::path> out;
    if (scenePath_.empty()) return out;
    out.push_back(scenePath_);
    std::vector<std::string> seen;
    std::vector<std::string> pending = sceneUses_;
    while (!pending.empty()) {
        std::string key = std::move(pending.back());
        pending.pop_back();
        // Stops repeats, and also keeps files that refer to each other in a circle from being
        // walked for ever.
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        // A template that is still deferred has no recorded uses yet, so it contributes only
        // itself.
        if (auto it = uses_.find(key); it != uses_.end())
            pending.insert(pending.end(), it->second.begin(), it->second.end());
        try {
            out.push_back(dataPath(key));
        } catch (const DataError&) {
            // A path that left the data folder was refused when loaded; nothing to watch.
        }
    }
    return out;
}

// In a world of its own: paths in the file must not find the running scene's objects.
void SceneLibrary::checkSceneFile(std::string_view file) {
    // Declared before the library, so it is destroyed after it; the library's destructor still
    // needs the world to destroy its templates.
    World trial;
    SceneLibrary scratch(trial, settings_, root_);
    // Makes the load stop short of starting the scene, and has templates named by assets read at
    // once instead of deferred.
    scratch.checkOnly_ = true;
    scratch.loadSceneFile(file);
}

void SceneLibrary::forgetFiles() {
    // Objects in play may still use the old templates and assets, so they are set aside alive
    // while new requests read the files again.
    for (auto& [k, t] : templates_) forgottenTemplates_.push_back(t);
    for (auto& [k, a] : assets_) forgottenAssets_.push_back(std::move(a));
    templates_.clear();
    assets_.clear();
    uses_.clear();
    // Links on disk may have changed with the files.
    resolved_.clear();
    resolvedRoot_.clear();
}

// Destroys what forgetFiles set aside, so call it only when nothing refers to the old templates or
// assets any longer.
void SceneLibrary::releaseForgotten() {
    for (SceneObject* t : forgottenTemplates_) world_.destroyTemplate(*t);
    forgottenTemplates_.clear();
    forgottenAssets_.clear();
}

void SceneLibrary::attach() {
    // The builder captures this library, so the world must not build a scene after the library is
    // gone.
    world_.setSceneBuilder(
        [this](World&, int index) { loadSceneFile(settings_.buildScenes.at(static_cast<std::size_t>(index))); },
        static_cast<int>(settings_.buildScenes.size()));
    world_.setSceneRotation(settings_.sceneRotation);
}

std::string SceneLibrary::normalise(std::string_view file) const {
    // Works on the text alone, without the file system: a/./b/../c.json becomes a/c.json. The
    // result is the cache key, so different spellings of one path share an entry.
    return std::filesystem::path(file).lexically_normal().generic_string();
}

// Returns a build index and leaves sceneFile empty, or returns -1 with the file to load in
// sceneFile. An empty argument means the first scene of the list.
int SceneLibrary::resolveScene(std::string_view arg, std::string& sceneFile) const {
    sceneFile.clear();
    if (arg.empty()) {
        if (settings_.buildScenes.empty()) throw DataError("the build list of scenes is empty");
        return 0;
    }
    if (std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int index = 0;
        const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), index);
        // A number too large for int sets ec and gets the same answer as one beyond the list. An
        // argument of digits alone is never tried as a name.
        if (ec != std::errc() || end != arg.data() + arg.size() ||
            index >= static_cast<int>(settings_.buildScenes.size()))
            throw DataError("no scene with build index " + std::string(arg) + " (the build list has " +
                            std::to_string(settings_.buildScenes.size()) + ")");
        return index;
    }
    for (std::size_t i = 0; i < settings_.buildScenes.size(); ++i) {
        const std::filesystem::path p(settings_.buildScenes[i]);
        if (p.stem() == arg || normalise(settings_.buildScenes[i]) == normalise(arg)) return static_cast<int>(i);
    }
    sceneFile = std::string(arg);
    return -1;
}

// A scene named by an absolute path is the user's own choice (the command line); every
// other file is named by data and must stay inside the data folder.
void SceneLibrary::loadSceneFile(std::string_view file) {
    const std::string key = normalise(file);
    std::filesystem::path path =
        std::filesystem::path(file).is_absolute() ? std::filesystem::path(file) : dataPath(key);
    std::vector<std::string> used;
    {
        // The inner block ends the collecting before the list is moved away below.
        Collect collect(collecting_, used);
        loadSceneText(readDataFile(path), key);
    }
    if (checkOnly_) return;
    // Reached only after a successful load, so a failed one leaves the previous scene's path and
    // uses in place.
    scenePath_ = path;
    sceneUses_ = std::move(used);
}

// Every file a load names is checked, many of them more than once (images, shared templates);
// each check walks the path's links through the file system, so the answers are kept until
// the files are forgotten.
std::filesystem::path SceneLibrary::dataPath(std::string_view file) const {
    if (auto it = resolved_.find(file); it != resolved_.end()) return it->second;
    if (resolvedRoot_.empty()) resolvedRoot_ = resolveDataFolder(root_);
    std::filesystem::path full = dataFilePathIn(resolvedRoot_, file);
    // Only accepted paths are kept; a refused one throws above and is checked again next time.
    resolved_.emplace(std::string(file), full);
    return full;
}

void SceneLibrary::loadSceneText(std::string_view text, std::string_view fileName) {
    const json root = parseDataText(text, fileName);
    FileContext ctx(*this, std::string(fileName), nullptr);
    const DataValue v(&root);
    // Everything the file adds is built in bulk; on bad data it is all taken out again.
    std::vector<SceneObject*> before = world_.roots();
    // The roots noted above tell abandonBulkLoad what stood in the world before this file.
    world_.beginBulkLoad();
    try {
        if (!v.isObject()) ctx.fail("expected an object with \"objects\"");
        v.forEachMember([&](std::string_view k, DataValue) {
            if (k != "name" && k != "objects" && k != "comment") ctx.fail("unknown scene key " + quoteText(k));
        });
        auto objects = v.member("objects");
        if (!objects) ctx.fail("a scene needs \"objects\"");
        {
            FileContext::Place p(ctx, "objects");
            ctx.buildChildren(*objects, nullptr);
        }
        // The order matters: components are checked with their references already set, and none is
        // told it has loaded until all have passed.
        ctx.resolveAll();
        ctx.checkComponents();
        ctx.announceLoaded();
        std::string name = std::filesystem::path(fileName).stem().string();
        // The file's stem serves as the name unless the data gives a string.
        if (auto n = v.member("name"); n && n->isString()) name = n->asString();
        world_.setSceneName(name);
        // Starting is part of the load: a component's creation may still refuse its data.
        if (!checkOnly_) world_.endBulkLoad();
    } catch (...) {
        world_.abandonBulkLoad(before);
        throw;
    }
    // A check takes everything out again on success as well, since its bulk load is never ended.
    if (checkOnly_) world_.abandonBulkLoad(before);
}

SceneObject& SceneLibrary::templateFile(std::string_view file) {
    const std::string key = normalise(file);
    // Recorded before the cache is consulted, so a file that uses an already loaded template still
    // counts it among its uses.
    if (!collecting_.empty()) collecting_.back()->push_back(key);
    if (auto it = templates_.find(key); it != templates_.end()) {
        // A deferred template may be cached while it is still being built.
        refuseTemplateCycle(key);
        // The cached root may come from deferredTemplate and still be empty, so it is filled
        // before the caller measures or copies it.
        world_.fillTemplate(*it->second);
        return *it->second;
    }
    return loadTemplate(key);
}

void SceneLibrary::refuseTemplateCycle(const std::string& key) const {
    // The list holds the templates now being built, outermost first. If a includes b and b
    // includes a, the second request for a finds it there and reports a -> b -> a.
    if (std::find(loadingTemplates_.begin(), loadingTemplates_.end(), key) == loadingTemplates_.end()) return;
    std::string chain;
    for (const auto& t : loadingTemplates_) chain += t + " -> ";
    throw DataError(key + ": the template includes itself (" + chain + key + ")");
}

SceneObject& SceneLibrary::loadTemplate(const std::string& key) {
    refuseTemplateCycle(key);
    SceneObject& tpl = world_.createTemplateRoot(key);
    try {
        buildTemplate(key, tpl);
    } catch (...) {
        world_.destroyTemplate(tpl);
        throw;
    }
    // Cached only after a complete build. A failed template is destroyed above and leaves no
    // entry, so the next request reads the file afresh.
    templates_.emplace(key, &tpl);
    return tpl;
}

void SceneLibrary::buildTemplate(const std::string& key, SceneObject& tpl) {
    const std::string text = readDataFile(dataPath(key));
    const json root = parseDataText(text, key);
    // Pushed once the text has parsed, and popped on both ways out, so a failure does not make a
    // later load look like a cycle.
    loadingTemplates_.push_back(key);
    tpl.setTemplateFile(key);
    std::vector<std::string> used;
    try {
        Collect collect(collecting_, used);
        FileContext ctx(*this, key, &tpl);
        ctx.buildObject(DataValue(&root), nullptr, &tpl);
        ctx.resolveAll();
        // Checked here, so that every copy made later, in play too, is known to be sound and a
        // fault is reported against this file.
        ctx.checkTemplate(tpl);
    } catch (...) {
        loadingTemplates_.pop_back();
        throw;
    }
    loadingTemplates_.pop_back();
    // Replaces any earlier record, and only once the build has succeeded.
    uses_[key] = std::move(used);
}

SceneObject& SceneLibrary::deferredTemplate(std::string_view file, std::string referrer) {
    // A check reads every file it can reach, now.
    if (checkOnly_) return templateFile(file);
    const std::string key = normalise(file);
    if (!collecting_.empty()) collecting_.back()->push_back(key);
    // Returned without filling it, unlike templateFile, so the asset may point to a template whose
    // build is still under way.
    if (auto it = templates_.find(key); it != templates_.end()) return *it->second;
    dataPath(key);  // a path that leaves the data folder is the asset's fault, and refused now
    SceneObject& tpl = world_.createTemplateRoot(key);
    tpl.setTemplateFile(key);
    // Cached while still empty, so that every reference to this file gets the same root, whether
    // it is asked for before or after the build.
    templates_.emplace(key, &tpl);
    // A failed build leaves part of the objects behind, so later copies get the same error
    // rather than a second build on top of them.
    auto failure = std::make_shared<std::string>();
    // Runs when the world needs the template's contents. It keeps this library and the root by
    // address, so both must still exist then. The failure text is shared, so a copy of this
    // callback sees the same record.
    world_.deferTemplate(tpl, [this, &tpl, key, referrer = std::move(referrer), failure] {
        if (!failure->empty()) throw DataError(*failure);
        try {
            refuseTemplateCycle(key);
            buildTemplate(key, tpl);
        } catch (const DataError& e) {
            *failure = referrer + "in " + e.what();
            throw DataError(*failure);
        }
    });
    return tpl;
}

Asset& SceneLibrary::assetFile(std::string_view file) {
    const std::string key = normalise(file);
    if (!collecting_.empty()) collecting_.back()->push_back(key);
    // A hit returns the same instance, so everything that names this file shares one asset.
    if (auto it = assets_.find(key); it != assets_.end()) return *it->second;
    // An asset is cached only once loaded, so one that names itself, directly or through
    // others, would recurse for ever.
    if (std::find(loadingAssets_.begin(), loadingAssets_.end(), key) != loadingAssets_.end()) {
        std::string chain;
        for (const auto& a : loadingAssets_) chain += a + " -> ";
        throw DataError(key + ": the asset refers to itself (" + chain + key + ")");
    }
    loadingAssets_.push_back(key);
    // Takes the key off the list on every way out, so a failed load can be tried again without
    // being mistaken for a cycle.
    struct Unwind {
        std::vector<std::string>& list;
        ~Unwind() { list.pop_back(); }
    } unwind{loadingAssets_};
    const std::string text = readDataFile(dataPath(key));
    const json root = parseDataText(text, key);
    std::vector<std::string> used;
    Collect collect(collecting_, used);
    FileContext ctx(*this, key, nullptr);
    // A template may use this very asset. Building it now would ask for the asset again while it
    // is still on the loading list, and be refused as a cycle.
    ctx.deferTemplates = true;
    const DataValue v(&root);
    auto type = v.member("type");
    if (!v.isObject() || !type) ctx.fail("an asset file needs a \"type\"");
    const std::string typeName = type->isString() ? type->asString() : "";
    const TypeInfo* info = TypeRegistry::instance().find(typeName);
    if (!info || !info->isAsset) ctx.fail("unknown asset type " + quoteText(typeName));
    std::unique_ptr<Live> made = info->make();
    // The isAsset test above is what makes this cast valid. Ownership stays in a smart pointer
    // throughout, so any later failure frees the asset.
    std::unique_ptr<Asset> asset(static_cast<Asset*>(made.release()));
    asset->type_ = info;
    asset->file_ = key;
    v.forEachMember([&](std::string_view k, DataValue) {
        if (k != "type" && k != "fields" && k != "comment") ctx.fail("unknown asset key " + quoteText(k));
    });
    if (auto fs = v.member("fields")) ctx.loadFields(*fs, *asset, *info);
    ctx.resolveAll();
    // Told only once its fields and references are set, and before it is cached, so an asset that
    // throws here is never handed out.
    asset->whenLoaded(world_);
    // Taken before the pointer is moved into the cache; the asset itself stays where it is, so the
    // reference remains valid.
    Asset& ref = *asset;
    uses_[key] = std::move(used);
    assets_.emplace(key, std::move(asset));
    return ref;
}

}  // namespace qf
