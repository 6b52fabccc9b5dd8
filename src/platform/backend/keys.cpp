/*
 * Converts between Key values and their text names through one table whose index is the enum
 * value. keyName indexes it directly, while keyFromName scans it and casts the matching index back
 * to a Key. A key added to the enum therefore needs its name at the same position here.
 */
#include "platform/backend/keys.hpp"

#include <array>

namespace qf {

namespace {

// Indexed by the enum value, so the order must follow the enum exactly.
constexpr std::array<std::string_view, keyCount> names = {
    "none",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "space",
    "enter",
    "escape",
    "tab",
    "backspace",
    "delete",
    "insert",
    "home",
    "end",
    "pageup",
    "pagedown",
    "leftshift",
    "rightshift",
    "leftctrl",
    "rightctrl",
    "leftalt",
    "rightalt",
    "up",
    "down",
    "left",
    "right",
    "minus",
    "equals",
    "comma",
    "period",
    "slash",
    "apostrophe",
    "semicolon",
    "leftbracket",
    "rightbracket",
    "backslash",
    "grave",
    "keypad0",
    "keypad1",
    "keypad2",
    "keypad3",
    "keypad4",
    "keypad5",
    "keypad6",
    "keypad7",
    "keypad8",
    "keypad9",
    "keypadperiod",
    "keypadplus",
    "keypadminus",
    "keypadmultiply",
    "keypaddivide",
    "keypadenter",
    "f1",
    "f2",
    "f3",
    "f4",
    "f5",
    "f6",
    "f7",
    "f8",
    "f9",
    "f10",
    "f11",
    "f12",
};
// Missing names would leave empty views at the end of the array, so this check fails for a short
// table. Two names swapped in the middle still pass it.
static_assert(names[keyCount - 1] == "f12", "key names out of step with enum Key");

// Folds ASCII letters only, without the locale; other bytes, including those of UTF-8 text, pass
// unchanged.
constexpr char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the first argument is folded, so the second must already be lower case, as the table is:
// "LeftShift" matches "leftshift".
bool equalsIgnoreCase(std::string_view a, std::string_view lowerB) {
    if (a.size() != lowerB.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lowerB[i]) return false;
    }
    return true;
}

}  // namespace

// Key::Count and values beyond it read as "none" rather than past the table.
std::string_view keyName(Key key) {
    auto index = static_cast<std::size_t>(key);
    return index < names.size() ? names[index] : std::string_view{"none"};
}

std::optional<Key> keyFromName(std::string_view name) {
    // Index 0 is "none", which is not a key anyone can press.
    for (std::size_t i = 1; i < names.size(); ++i) {
        // For example "5" matches index 32, which is Key::Digit5.
        if (equalsIgnoreCase(name, names[i])) return static_cast<Key>(i);
    }
    return std::nullopt;
}

}  // namespace qf
