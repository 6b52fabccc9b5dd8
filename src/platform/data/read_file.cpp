#include "platform/data/read_file.hpp"

#include <fstream>
#include <sstream>

namespace qf {

std::string readDataFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(file.string() + ": cannot open the file");
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw DataError(file.string() + ": cannot read the file");
    return ss.str();
}

nlohmann::json parseDataText(std::string_view text, std::string_view fileName) {
    try {
        return nlohmann::json::parse(text.begin(), text.end(), nullptr, true, true);
    } catch (const nlohmann::json::parse_error& e) {
        // Turn the byte offset into a line and column a person can find.
        std::size_t line = 1, col = 1;
        const std::size_t upto = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        for (std::size_t i = 0; i < upto; ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        std::string what = e.what();
        // The library's own prefix repeats what we say better.
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        throw DataError(std::string(fileName) + ":" + std::to_string(line) + ":" + std::to_string(col) +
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
