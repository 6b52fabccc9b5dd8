// The panel's selection: the selected object's transform and every field of its components,
// each with the widget its kind wants, written back through the inspector as scene data text.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/data/field_text.hpp"
#include "platform/data/project_settings.hpp"
#include "platform/math/float_text.hpp"
#include "platform/math/quat.hpp"
#include "platform/scene/data_value.hpp"
#include "platform/scene/world.hpp"
#include "platform/tools/panel.hpp"
#include "platform/tools/panel_look.hpp"

namespace qf {

namespace {

// The digits after the point in the shortest text that reads back as the same float: the
// precision the value was written with (0.08, not 0.0799999982).
int decimalsOf(float v) {
    char buffer[32];
    const auto end = floatToChars(buffer, buffer + sizeof buffer, v).ptr;
    const char* dot = std::find(buffer, end, '.');
    const char* exponent = std::find(buffer, end, 'e');
    // Counts the characters between the point and the exponent, or the end of the text when there
    // is no exponent: 1.25 gives 2, 1.5e-05 gives 1 at this point. A whole number has no point and
    // gives 0.
    int decimals = dot == end ? 0 : static_cast<int>((exponent < end ? exponent : end) - dot - 1);
    if (exponent < end) decimals -= std::atoi(exponent + 1);
    // A large positive exponent pushes the count below zero, hence the lower limit. The upper
    // limit keeps the precision to one digit, so the formats built from it stay short.
    return std::clamp(decimals, 0, 7);
}

void appendFloat(std::string& out, float v) {
    char buffer[32];
    // The range ends where the conversion stopped, so no terminator is needed in the buffer.
    out.append(buffer, floatToChars(buffer, buffer + sizeof buffer, v).ptr);
}

// "[1, 2.5, -0.25]" from floats, as scene data writes a vector.
void floatsText(const float* v, int n, std::string& out) {
    // Replaces what the text held before. A single float stays bare, since a number field is
    // written without brackets: 2.5 gives "2.5", while 1 and 2 give "[1, 2]".
    out = n > 1 ? "[" : "";
    for (int i = 0; i < n; ++i) {
        if (i) out += ", ";
        appendFloat(out, v[i]);
    }
    if (n > 1) out += ']';
}

// A drag moves the value by about a hundredth of its size, in steps of a power of ten, and
// lands on whole steps: 200 goes 201, 202; 2.5 goes 2.51. `decimals` grows to show the step.
float dragSpeed(float magnitude, int& decimals) {
    float speed = 1;
    int places = 0;
    // The floor keeps a value of zero draggable: it moves in steps of 0.0001 instead of not at
    // all.
    const float wanted = std::max(magnitude, 0.01f) / 100;
    // Repeated division by ten leaves rounding errors, so the small tolerance prevents one
    // division too many. For 2.5 the wanted speed is 0.025: 1 becomes 0.1, then 0.01, with two
    // places. For 200 it is 2, and the speed stays 1.
    while (speed > wanted * 1.0001f && places < 6) {
        speed /= 10;
        ++places;
    }
    while (speed * 10 <= wanted) speed *= 10;
    // Only ever raised: ImGui rounds a dragged value to its format, so fewer places would swallow
    // the step or cut digits the value already has.
    decimals = std::max(decimals, places);
    return speed;
}

}  // namespace

// Transform edits go straight to the object's setters, while component fields go through drawField
// and setField, which keeps the text of a refused edit for display here.
void Panel::drawSelection(World&) {
    SceneObject* o = inspector_.selected();
    if (!o) {
        ImGui::TextDisabled("nothing selected: click a row or into the picture");
        return;
    }
    ImGui::TextUnformatted(inspector_.selectedPath().c_str());
    if (!problem_.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, kProblem);
        // Passed as an argument and not as the format, so a percent sign in the message is printed
        // as it is.
        ImGui::TextWrapped("%s", problem_.c_str());
        ImGui::PopStyleColor();
    }
    // A negative width is measured from the right edge: it leaves room for labels about eight font
    // heights wide.
    ImGui::PushItemWidth(-ImGui::GetFontSize() * 8);
    // The transform, as the scene file writes it.
    struct Part {
        // The first letter of the name also picks the special cases and the setter below, so a new
        // part needs a letter of its own.
        const char* name;
        Vec3 value;
    } parts[] = {
        {"position", o->localPosition()}, {"rotation", toEuler(o->localRotation())}, {"scale", o->localScale()}};
    for (Part& p : parts) {
        int decimals = 0;
        // One format serves all three numbers, so the one with the most digits decides.
        for (float v : {p.value.x, p.value.y, p.value.z}) decimals = std::max(decimals, decimalsOf(v));
        // Angles come back from the rotation, not as written: hundredths of a degree do.
        if (p.name[0] == 'r') decimals = std::min(decimals, 2);
        // With a magnitude of at least 1 the step is never finer than 0.01, so the two places
        // allowed for angles are enough for it.
        const float speed =
            dragSpeed(std::max({std::fabs(p.value.x), std::fabs(p.value.y), std::fabs(p.value.z), 1.0f}), decimals);
        // The doubled percent sign survives as one: with 2 decimals the format becomes "%.2f".
        std::snprintf(format_, sizeof format_, "%%.%df", decimals);
        // Equal limits of 0 and 0 mean no limits to ImGui. The widget edits a copy, and the object
        // is touched only when it reports a change.
        if (ImGui::DragFloat3(p.name, &p.value.x, speed, 0, 0, format_)) {
            if (p.name[0] == 'p')
                o->setLocalPosition(p.value);
            else if (p.name[0] == 'r')
                o->setLocalRotation(Quat::fromEuler(p.value));
            else
                o->setLocalScale(p.value);
        }
        record(p.name);
    }
    int index = 0;
    for (const auto& c : o->components()) drawComponent(*c, index++);
    ImGui::PopItemWidth();
}

void Panel::drawComponent(Component& c, int index) {
    // The index keeps widget identities apart when two components have the same type or the same
    // field names. The push and pop stay outside the condition so that they balance for a
    // collapsed header too.
    ImGui::PushID(index);
    if (ImGui::CollapsingHeader(c.typeName().data(), ImGuiTreeNodeFlags_DefaultOpen))
        for (const FieldInfo& f : c.type().fields) drawField(c, f, c.typeName());
    ImGui::PopID();
}

// Keeps a refused edit from ending the frame: the DataError's message is stored, and the next
// accepted edit of any field clears it. Other exceptions pass through. The message is drawn above
// the fields, so it appears on the following frame.
void Panel::setField(Live& target, const FieldInfo& field, std::string_view text) {
    try {
        inspector_.setField(target, field, text);
        problem_.clear();
    } catch (const DataError& e) {
        problem_ = e.what();
    }
}

// Each widget works on a copy of the live value, and a change goes back only as text through
// setField. The next frame reads the live value again, so a refused edit does not stick in the
// widget.
void Panel::drawField(Live& target, const FieldInfo& f, std::string_view type) {
    void* live = f.access(target);
    const char* name = f.name.c_str();
    // Run-time state is shown with the same widget, greyed and not editable.
    ImGui::BeginDisabled(!f.sceneSet);
    // The form also promises the type behind the live pointer; each cast or copy below relies on
    // that.
    switch (f.kind->form()) {
        case FieldForm::Flag: {
            bool v = *static_cast<bool*>(live);
            if (ImGui::Checkbox(name, &v)) setField(target, f, v ? "true" : "false");
            break;
        }
        case FieldForm::Whole: {
            int v = *static_cast<int*>(live);
            if (ImGui::DragInt(name, &v, 0.2f)) {
                text_ = std::to_string(v);
                setField(target, f, text_);
            }
            break;
        }
        case FieldForm::Number:
        case FieldForm::Vector2:
        case FieldForm::Vector3:
        case FieldForm::Vector4: {
            const int n = f.kind->form() == FieldForm::Number    ? 1
                          : f.kind->form() == FieldForm::Vector2 ? 2
                          : f.kind->form() == FieldForm::Vector3 ? 3
                                                                 : 4;
            float v[4] = {};
            // Needs the field to be n floats in a row, which lets one number and all the vectors
            // share this case.
            std::memcpy(v, live, sizeof(float) * static_cast<std::size_t>(n));
            int decimals = 0;
            float magnitude = 0;
            for (int i = 0; i < n; ++i) {
                decimals = std::max(decimals, decimalsOf(v[i]));
                // The largest part sets the step for all of them: (0, 200, 3) drags by 1
                // throughout.
                magnitude = std::max(magnitude, std::fabs(v[i]));
            }
            const float speed = dragSpeed(magnitude, decimals);
            std::snprintf(format_, sizeof format_, "%%.%df", decimals);
            // Typed values stay as typed; drags land on the format's steps.
            if (ImGui::DragScalarN(name, ImGuiDataType_Float, v, n, speed, nullptr, nullptr, format_)) {
                floatsText(v, n, text_);
                setField(target, f, text_);
            }
            break;
        }
        case FieldForm::Rotation: {
            Vec3 e = toEuler(*static_cast<Quat*>(live));
            int decimals = 0;
            for (float v : {e.x, e.y, e.z}) decimals = std::min(2, std::max(decimals, decimalsOf(v)));
            // A fixed magnitude of 100 gives a step of one degree whatever the angles are, so
            // dragging feels the same near zero.
            const float speed = dragSpeed(100, decimals);
            std::snprintf(format_, sizeof format_, "%%.%df", decimals);
            if (ImGui::DragFloat3(name, &e.x, speed, 0, 0, format_)) {
                floatsText(&e.x, 3, text_);
                setField(target, f, text_);
            }
            break;
        }
        case FieldForm::Colour: {
            float v[4];
            std::memcpy(v, live, sizeof v);
            if (ImGui::ColorEdit4(name, v, ImGuiColorEditFlags_Float | ImGuiColorEditFlags_NoPicker)) {
                floatsText(v, 4, text_);
                setField(target, f, text_);
            }
            record(type, ".", f.name);
            // The swatch opens a picker of the panel's own, so scripts know where it is.
            const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
            ImGui::SameLine();
            // ImGui shows only what precedes the ## but builds the identity from the whole label,
            // so several colours in one component each get their own button.
            label_ = "pick##";
            label_ += f.name;
            if (f.sceneSet && ImGui::SmallButton(label_.c_str())) ImGui::OpenPopup(f.name.c_str());
            record(type, ".", f.name, ":pick");
            (void)min;
            (void)max;
            // The popup is found by the same name it was opened with, at the same identity level.
            // EndPopup belongs only to a BeginPopup that returned true.
            if (ImGui::BeginPopup(f.name.c_str())) {
                if (ImGui::ColorPicker4("##picker", v, ImGuiColorEditFlags_Float | ImGuiColorEditFlags_NoSidePreview)) {
                    floatsText(v, 4, text_);
                    setField(target, f, text_);
                }
                record(type, ".", f.name, ":picker");
                ImGui::EndPopup();
            }
            // The places are already recorded under their own names, so this case leaves before
            // the shared record and must close the disabled scope itself.
            ImGui::EndDisabled();
            return;
        }
        case FieldForm::Choice: {
            // A negative result means the live value matches no choice; the combo then shows a
            // question mark and no entry is marked.
            const int at = f.kind->choiceOf(live);
            if (ImGui::BeginCombo(name, at >= 0 ? f.kind->choiceName(static_cast<std::size_t>(at)) : "?")) {
                record(type, ".", f.name);
                for (std::size_t i = 0; i < f.kind->choiceCount(); ++i) {
                    if (ImGui::Selectable(f.kind->choiceName(i), static_cast<int>(i) == at))
                        setField(target, f, f.kind->choiceName(i));
                    // Entries are recorded while the list is open, under the type, field and
                    // choice, as in "type.field=choice".
                    record(type, ".", f.name, "=", f.kind->choiceName(i));
                }
                ImGui::EndCombo();
                ImGui::EndDisabled();
                return;
            }
            break;
        }
        case FieldForm::Layers: {
            const std::uint32_t bits = static_cast<LayerMask*>(live)->bits;
            const auto& layers = inspector_.settings().layers;
            // Named by its layers: "Default, Water", "everything", "nothing".
            label_.clear();
            if (bits == 0)
                label_ = "nothing";
            else if (bits == 0xffffffffu)
                label_ = "everything";
            else
                for (std::size_t i = 0; i < layers.size(); ++i)
                    if (bits >> i & 1u) {
                        if (!label_.empty()) label_ += ", ";
                        // A set bit whose layer has no name is still shown, by its number:
                        // "Default, layer 5".
                        if (layers[i].empty())
                            label_ += "layer " + std::to_string(i);
                        else
                            label_ += layers[i];
                    }
            if (ImGui::BeginCombo(name, label_.c_str())) {
                for (std::size_t i = 0; i < layers.size(); ++i) {
                    // The edit is written as layer names, so a layer without one cannot be
                    // offered.
                    if (layers[i].empty()) continue;
                    bool on = bits >> i & 1u;
                    if (ImGui::Checkbox(layers[i].c_str(), &on)) {
                        // Flips one bit and keeps the rest: with bits 0 and 2 set (5), ticking
                        // layer 1 gives 7 and unticking layer 0 gives 4.
                        const std::uint32_t now = on ? bits | (1u << i) : bits & ~(1u << i);
                        text_ = "[";
                        for (std::size_t j = 0; j < layers.size(); ++j)
                            if ((now >> j & 1u) && !layers[j].empty()) {
                                // A size above 1 means a name already follows the opening bracket,
                                // so a comma is due.
                                if (text_.size() > 1) text_ += ", ";
                                text_ += '"' + layers[j] + '"';
                            }
                        text_ += ']';
                        setField(target, f, text_);
                    }
                }
                ImGui::EndCombo();
            }
            break;
        }
        case FieldForm::ObjectRef:
        case FieldForm::ComponentRef: {
            DataWriter writer(label_, scratch_);
            f.kind->dump(live, writer);
            // The dump quotes a path but not null. Without the quotes the label can be compared
            // with the plain paths in the list.
            if (label_.size() >= 2 && label_.front() == '"') {
                label_.pop_back();
                label_.erase(0, 1);
            }
            const bool objects = f.kind->form() == FieldForm::ObjectRef;
            if (ImGui::BeginCombo(name, label_ == "null" ? "none" : label_.c_str(), ImGuiComboFlags_HeightLarge)) {
                if (ImGui::Selectable("none", label_ == "null")) setField(target, f, "null");
                // Every object (or component) of the running scene the reference may point at.
                inspector_.tree({}, pickRows_);
                for (const Inspector::TreeRow& row : pickRows_) {
                    SceneObject* o = row.object.get();
                    // A row may no longer have its object behind it.
                    if (!o) continue;
                    if (objects) {
                        text_ = o->path();
                        if (ImGui::Selectable(text_.c_str(), text_ == label_)) setField(target, f, text_);
                        continue;
                    }
                    for (const auto& c : o->components()) {
                        // Offers only components the reference's kind takes, each written as the
                        // object's path, a colon and the type name.
                        if (!f.kind->accepts(c.get())) continue;
                        text_ = o->path();
                        text_ += ':';
                        text_ += c->typeName();
                        if (ImGui::Selectable(text_.c_str(), text_ == label_)) setField(target, f, text_);
                    }
                }
                ImGui::EndCombo();
            }
            break;
        }
        case FieldForm::Text: {
            text_ = *static_cast<std::string*>(live);
            // Reports a change only on Enter, so half-typed text never reaches the field. ImGui
            // keeps its own buffer while the field is being edited, so refilling text_ every frame
            // does not undo the typing.
            if (ImGui::InputText(name, &text_, ImGuiInputTextFlags_EnterReturnsTrue)) {
                // As a text, whatever it looks like: quoted, so that "true" stays a text.
                scratch_.clear();
                DataWriter writer(label_, scratch_);
                writer.value(std::string_view(text_));
                setField(target, f, label_);
            }
            break;
        }
        default: {
            // Lists, bindings and assets: their data text, editable as data where scene-set.
            DataWriter writer(text_, scratch_);
            f.kind->dump(live, writer);
            const bool edited = ImGui::InputText(name, &text_, ImGuiInputTextFlags_EnterReturnsTrue);
            // The text goes back unquoted and is read as data, unlike in the text case above.
            if (edited) setField(target, f, text_);
            break;
        }
    }
    record(type, ".", f.name);
    ImGui::EndDisabled();
}

}  // namespace qf
