#pragma once
// A declared field as text, and back: what the inspector shows and edits. The text is the
// field's value as scene data writes it ("2.5", "true", "[1, 0, 0]", "\"Go\"").
#include <string>
#include <string_view>

#include "platform/scene/types.hpp"

namespace qf {

std::string fieldText(Live& target, const FieldInfo& field);
// The same into `out`; `scratch` is a buffer the caller keeps for the next call too.
void fieldText(Live& target, const FieldInfo& field, std::string& out, std::string& scratch);
// Sets the field as loading would, limits included. A text that is not data is taken as a
// plain text. Throws DataError naming the field and the problem; references, templates,
// assets and layers are not set this way.
void setFieldFromText(Live& target, const FieldInfo& field, std::string_view text);
// The same, with references, assets and layers found through `context` (a tool's, on the
// running world); a refused value is put back through it too.
void setFieldFromText(Live& target, const FieldInfo& field, std::string_view text, LoadContext& context);

}  // namespace qf
