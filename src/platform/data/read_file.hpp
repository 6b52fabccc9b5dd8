#pragma once
// Reading data files: the only place that knows they are JSON. Private to the data module.
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/scene/data_value.hpp"

namespace qf {

// Levels of lists and objects a data file may nest (objects of a scene take two each).
inline constexpr int kMaxDataNesting = 256;

// Far above the largest scene or template the game has (under half a megabyte).
inline constexpr std::size_t kMaxDataFileBytes = std::size_t{64} << 20;

// Throws DataError naming the file when it cannot be read, is not a regular file or is larger
// than kMaxDataFileBytes.
std::string readDataFile(const std::filesystem::path& file);
// Comments are allowed, so that designers can annotate scenes. Throws DataError with
// the file, line and column of a syntax error or of nesting deeper than kMaxDataNesting.
nlohmann::json parseDataText(std::string_view text, std::string_view fileName);
// A value that is null, for optional members.
DataValue nullValue();

}  // namespace qf
