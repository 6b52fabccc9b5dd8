#pragma once
// Quoting text that came from a file or the command line inside a message: a hostile or
// broken input must not make the message huge, cut it short (a NUL) or break the line.
#include <cstddef>
#include <string>
#include <string_view>

namespace qf {

// 'text' with at most `limit` characters of it, then "..." when cut; control bytes and
// DEL are written as \xNN. A cut never splits a UTF-8 sequence.
std::string quoteText(std::string_view text, std::size_t limit = 40);

}  // namespace qf
