#include "platform/anim/animator_component.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "platform/scene/time.hpp"

namespace qf {

namespace {

// Interface fields are written through their own kinds, which need a load context; plain
// numbers refer to nothing, so this one has nothing to resolve.
class NoReferences final : public LoadContext {
public:
    void resolveObjectLater(std::string_view, std::function<void(SceneObject*)>) override {}
    void resolveComponentLater(std::string_view, bool (*)(Component*), std::string_view,
                               std::function<void(Component*)>) override {}
    SceneObject* loadTemplate(std::string_view) override { return nullptr; }
    Asset* loadAsset(std::string_view, bool (*)(Asset*), std::string_view) override { return nullptr; }
    int layerByName(std::string_view) override { return 0; }
};

// Writes a number into a field of any kind that loads from one (a float, or a clamped
// unit float); false when the field is not numeric.
bool writeNumber(const FieldInfo& field, Live& owner, float value) {
    if (field.kind == &fieldKindOf<float>()) {
        *static_cast<float*>(field.access(owner)) = value;
        return true;
    }
    // Reused: assigning a number to it needs no memory. Scratch of one call, not world state;
    // the frame loop is single-threaded.
    static nlohmann::json number;
    static NoReferences none;
    number = static_cast<double>(value);
    try {
        field.kind->load(field.access(owner), DataValue(&number), none);
        return true;
    } catch (const DataError&) {
        return false;
    }
}

}  // namespace

void AnimatorAsset::describe(Fields<AnimatorAsset>& f) { f.set("definition", &AnimatorAsset::def); }

struct Animator::Sink final : AnimatorSink {
    explicit Sink(Animator& a) : animator(a) {}
    void apply(int track, const Vec4& value) override { animator.applyTrack(track, value); }
    void event(const ClipEvent& e) override {
        // By index: an operation may add components to the object.
        const SceneObject& o = animator.object();
        for (std::size_t i = 0; i < o.components().size(); ++i)
            invokeOperation(*o.components()[i], e.operation, e.argument);
    }
    Animator& animator;
};

void Animator::describe(Fields<Animator>& f) {
    f.set("controller", &Animator::controller);
    f.set("speed", &Animator::speed);
    f.state("state", &Animator::shownState_);
}

// Built with the scene, so that a page shown at the level's end allocates nothing; the dumped
// state stays unset until the animator is first used, as when it was built then.
void Animator::whenLoaded() {
    if (!stateCurrent()) buildState();
}

void Animator::whenCreated() { ensureState(); }

void Animator::checkLoaded() const {
    const AnimatorAsset* asset = controller.get();
    if (!asset) return;
    for (const StateDef& s : asset->def.states)
        for (const ClipEvent& e : s.clip.events) {
            // Taken when some component of the object has the operation with a fitting parameter.
            std::string problem;
            bool taken = false;
            for (const auto& c : object().components()) {
                if (!c->type().operation(e.operation)) continue;
                problem = operationMismatch(c->type(), e.operation, e.argument);
                if ((taken = problem.empty())) break;
            }
            if (taken) continue;
            if (problem.empty()) problem = "no component of this object has an operation '" + e.operation + "'";
            char time[32];
            std::snprintf(time, sizeof time, "%g", static_cast<double>(e.time));
            throw DataError("controller " + asset->file() + ", state '" + s.name + "', event at " + time +
                            " s: " + problem);
        }
}

void Animator::everyFrame() {
    ensureState();
    if (!state_) return;
    Sink sink(*this);
    updating_ = true;
    state_->update(time().deltaTime * speed, sink);
    updating_ = false;
    shownState_ = state_->currentState();
}

void Animator::whenDisabled() {
    // The state reads its definition, which goes with the controller: while the world tears
    // down, that may already be gone.
    if (!state_ || !controller.isLive() || !(controller == builtFor_)) return;
    state_->reset();
    shownState_ = state_->currentState();
}

void Animator::setTrigger(uint32_t hash) {
    ensureState();
    if (state_) state_->setTrigger(hash);
}

void Animator::resetTrigger(uint32_t hash) {
    ensureState();
    if (state_) state_->resetTrigger(hash);
}

void Animator::setBool(uint32_t hash, bool value) {
    ensureState();
    if (state_) state_->setBool(hash, value);
}

bool Animator::getBool(uint32_t hash) const { return state_ && state_->getBool(hash); }

int Animator::currentState() const { return state_ ? state_->currentState() : -1; }

void Animator::ensureState() {
    if (updating_) return;
    if (!stateCurrent()) buildState();
    shownState_ = state_ ? state_->currentState() : -1;
}

bool Animator::stateCurrent() const {
    // A controller that died takes its definition with it, so its state must go too.
    return controller == builtFor_ && (state_ != nullptr) == controller.isLive();
}

void Animator::buildState() {
    builtFor_ = controller;
    state_.reset();
    bindings_.clear();
    firstBinding_.clear();
    const AnimatorAsset* asset = controller.get();
    if (!asset) return;

    state_ = std::make_unique<AnimatorState>(asset->def);
    static constexpr std::pair<const char*, Property> kNames[] = {
        {"position", Property::Position}, {"euler", Property::Euler}, {"scale", Property::Scale},
        {"colour", Property::Colour},     {"alpha", Property::Alpha}, {"fill", Property::Fill},
        {"active", Property::Active},
    };
    for (const StateDef& s : asset->def.states) {
        firstBinding_.push_back(static_cast<int>(bindings_.size()));
        for (const Track& t : s.clip.tracks) {
            Binding b;
            for (const auto& [name, property] : kNames)
                if (t.property == name) b.property = property;
            bindings_.push_back(b);
        }
    }
}

bool Animator::resolve(Binding& b, const Track& track) {
    if (b.property == Property::None) return false;
    SceneObject* target = b.target.get();
    if (!target) {
        target = object().findChild(track.target);
        if (!target) return false;
        b.target = target;
        b.component.reset();
    }
    if (b.property != Property::Colour && b.property != Property::Alpha && b.property != Property::Fill) return true;
    if (b.component.isLive()) return true;

    // The first component that declares the field takes the track.
    const bool fill = b.property == Property::Fill;
    for (const auto& c : target->components()) {
        for (const char* name : {"colour", "color", "fillAmount"}) {
            if (fill != (std::string_view(name) == "fillAmount")) continue;
            const FieldInfo* f = c->type().field(name);
            if (!f || (!fill && f->kind != &fieldKindOf<Color>())) continue;
            b.component = c.get();
            b.field = f;
            return true;
        }
    }
    return false;
}

void Animator::applyTrack(int track, const Vec4& value) {
    const int state = state_->currentState();
    Binding& b = bindings_[static_cast<std::size_t>(firstBinding_[static_cast<std::size_t>(state)] + track)];
    const Track& t =
        controller->def.states[static_cast<std::size_t>(state)].clip.tracks[static_cast<std::size_t>(track)];
    if (!resolve(b, t)) return;
    SceneObject& target = *b.target;
    const Vec3 v3{value.x, value.y, value.z};
    switch (b.property) {
        case Property::Position:
            target.setLocalPosition(v3);
            break;
        case Property::Euler:
            target.setLocalEuler(v3);
            break;
        case Property::Scale:
            target.setLocalScale(v3);
            break;
        case Property::Active:
            target.setActive(value.x > 0.5f);
            break;
        case Property::Colour:
            *static_cast<Color*>(b.field->access(*b.component)) = {value.x, value.y, value.z, value.w};
            break;
        case Property::Alpha:
            static_cast<Color*>(b.field->access(*b.component))->a = value.x;
            break;
        case Property::Fill:
            // A field of that name that takes no number is left alone from now on.
            if (!writeNumber(*b.field, *b.component, value.x)) b.property = Property::None;
            break;
        case Property::None:
            break;
    }
}

void registerAnimationTypes() {
    registerType<AnimatorAsset>("AnimatorAsset");
    registerType<Animator>("Animator");
}

}  // namespace qf
