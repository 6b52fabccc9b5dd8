#pragma once
// The one optional argument that scene data hands to a component's operation: a whole
// number, a number, true or false, or a text. Kept apart from the field registry so that
// plain definitions (animator clips) can carry one.
#include <cstdint>
#include <string>
#include <string_view>

namespace qf {

enum class ArgumentKind : uint8_t { None, Integer, Number, Boolean, Text };

struct Argument {
    ArgumentKind kind = ArgumentKind::None;
    int integer = 0;   ///< Integer
    float number = 0;  ///< Number, and Integer as a float, so number operations take either
    bool boolean = false;
    std::string text;

    static Argument ofInteger(int v) { return {ArgumentKind::Integer, v, static_cast<float>(v), false, {}}; }
    static Argument ofNumber(float v) { return {ArgumentKind::Number, 0, v, false, {}}; }
    static Argument ofBoolean(bool v) { return {ArgumentKind::Boolean, 0, 0, v, {}}; }
    static Argument ofText(std::string_view v) { return {ArgumentKind::Text, 0, 0, false, std::string(v)}; }
};

/// Whether an operation taking `parameter` can be given `given`: the kinds match, or a
/// whole number goes to a number parameter.
constexpr bool argumentFits(ArgumentKind parameter, ArgumentKind given) {
    return parameter == given || (parameter == ArgumentKind::Number && given == ArgumentKind::Integer);
}

/// "no argument", "a whole number", ...: for messages.
constexpr std::string_view argumentKindName(ArgumentKind k) {
    switch (k) {
        case ArgumentKind::None:
            return "no argument";
        case ArgumentKind::Integer:
            return "a whole number";
        case ArgumentKind::Number:
            return "a number";
        case ArgumentKind::Boolean:
            return "true or false";
        case ArgumentKind::Text:
            return "a text";
    }
    return "?";
}

}  // namespace qf
