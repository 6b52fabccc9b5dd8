#include "platform/ui/text.hpp"

#include <charconv>

namespace qf {

void Text::setText(std::string_view text) {
    if (text == text_) return;
    // assign() keeps the buffer when the new text fits in it.
    text_.assign(text.data(), text.size());
    ++revision_;
}

void Text::setInt(int value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    setText(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

}  // namespace qf
