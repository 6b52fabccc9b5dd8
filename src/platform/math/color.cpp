/*
 * Converts colours to and from hex text, two digits per channel, with bytes 0 to 255 standing for
 * 0 to 1.
 */
#include "platform/math/color.hpp"

#include <cmath>

namespace qf {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int toByte(float channel) {
    float v = channel < 0.0f ? 0.0f : (channel > 1.0f ? 1.0f : channel);
    // NaN fails both comparisons above and passes through unclamped, so it is set to 0 before
    // lround, whose result for NaN is unspecified.
    if (std::isnan(channel)) v = 0.0f;
    return static_cast<int>(std::lround(v * 255.0f));
}

}  // namespace

std::optional<Color> Color::fromHex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        int hi = hexDigit(text[2 * i]);
        int lo = hexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For "80", hi is 8 and lo is 0, giving 128 / 255, about 0.502; toByte turns that back
        // into 128.
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::string toHex(Color c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "#";
    for (float ch : {c.r, c.g, c.b, c.a}) {
        int v = toByte(ch);
        out += kDigits[v >> 4];
        out += kDigits[v & 15];
    }
    return out;
}

}  // namespace qf
