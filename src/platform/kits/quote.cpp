/*
 * Wraps text in single quotes for a message, first choosing how many input bytes to keep, then
 * escaping control bytes one by one.
 */
#include "platform/kits/quote.hpp"

namespace qf {

std::string quoteText(std::string_view text, std::size_t limit) {
    std::size_t keep = text.size();
    // The limit counts input bytes, so escapes can make the result longer: a newline becomes the
    // four characters \x0a.
    if (keep > limit) {
        keep = limit;
        // Back up over continuation bytes so the cut lands on a character boundary.
        while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    }
    std::string out = "'";
    for (std::size_t i = 0; i < keep; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (keep < text.size()) out += "...";
    out += "'";
    return out;
}

}  // namespace qf
