#include "platform/data/read_file.hpp"

#include "platform/kits/quote.hpp"
#include "platform/kits/regular_file.hpp"

namespace qf {

std::string readDataFile(const std::filesystem::path& file) {
    RegularFileText read = readRegularFile(file, kMaxDataFileBytes, "a data file");
    if (!read.ok()) throw DataError(file.string() + ": " + read.error);
    return std::move(read.text);
}

namespace {

std::string lineAndColumn(std::string_view text, std::size_t upto) {
    std::size_t line = 1, col = 1;
    upto = std::min(upto, text.size());
    for (std::size_t i = 0; i < upto; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return std::to_string(line) + ":" + std::to_string(col);
}

// Lists and objects nested without bound would make every later recursive walk of the
// value overflow the stack; a quick scan refuses them before anything is built.
void checkNesting(std::string_view text, std::string_view fileName) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDataNesting)
                throw DataError(std::string(fileName) + ":" + lineAndColumn(text, i) +
                                ": lists and objects nested deeper than " + std::to_string(kMaxDataNesting) +
                                " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

}  // namespace

nlohmann::json parseDataText(std::string_view text, std::string_view fileName) {
    checkNesting(text, fileName);
    try {
        return nlohmann::json::parse(text.begin(), text.end(), nullptr, true, true);
    } catch (const nlohmann::json::parse_error& e) {
        // The byte offset as a line and column a person can find.
        std::string what = e.what();
        // The library's own prefix repeats what we say better.
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        // The library quotes the whole token it stopped at, which may be megabytes long.
        constexpr std::string_view lastRead = "; last read: '";
        if (auto p = what.find(lastRead); p != std::string::npos && what.back() == '\'') {
            const std::string token = what.substr(p + lastRead.size(), what.size() - p - lastRead.size() - 1);
            what = what.substr(0, p) + "; last read: " + quoteText(token);
        }
        throw DataError(std::string(fileName) + ":" + lineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) +
                        ": malformed data: " + what);
    } catch (const nlohmann::json::exception& e) {
        // Numbers too large for any type, and the like.
        std::string what = e.what();
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        throw DataError(std::string(fileName) + ": malformed data: " + what);
    }
}

DataValue nullValue() {
    static const nlohmann::json null;
    return DataValue(&null);
}

}  // namespace qf
