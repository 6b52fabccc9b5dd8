#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qf {

/// A keyboard key, independent of the window backend that reports it.
enum class Key : std::uint8_t {
    None,  ///< no key; used where a binding has no alternative. Never held.
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Space,
    Enter,
    Escape,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    Up,
    Down,
    Left,
    Right,
    Minus,
    Equals,
    Comma,
    Period,
    Slash,
    Apostrophe,
    Semicolon,
    LeftBracket,
    RightBracket,
    Backslash,
    Grave,
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadPeriod,
    KeypadPlus,
    KeypadMinus,
    KeypadMultiply,
    KeypadDivide,
    KeypadEnter,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count  ///< number of values above; not a key
};

inline constexpr std::size_t keyCount = static_cast<std::size_t>(Key::Count);

/// Lower-case name used in timelines and settings: "a", "0", "space", "leftshift", "f1".
std::string_view keyName(Key key);

/// The key with this name, compared case-insensitively; "none" and unknown names give nothing.
std::optional<Key> keyFromName(std::string_view name);

}  // namespace qf
