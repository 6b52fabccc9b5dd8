#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/backend.hpp"

namespace qf {

/// The player's small persistent key-value store of 32-bit signed integers, kept in one text
/// file of a Storage (by name: a path on the desktop) that is replaced atomically on save.
///
/// File format (UTF-8 agnostic, one '\n' after every line, entries sorted by key):
///
///   quillfen-preferences 1
///   coins 120
///   level 7
///   end 2 9e1d7dc351a87433
///
/// The last line carries the entry count and the FNV-1a (64-bit) hash of every byte before it,
/// as 16 lower-case hex digits, so truncation and damage are detected. A key is written as its
/// bytes, except that a byte outside '!'..'~' (space, control, non-ASCII) and '%' itself are
/// written as %XX (upper-case hex); so every non-empty key round-trips. Empty keys are refused.
/// Values are plain decimal.
///
/// Whatever the storage finds in the file's place that is not a file is left untouched, and the
/// store then lives in memory only. Two running copies of the game take turns in the storage, and
/// the last one to save wins.
///
/// Main thread only. getInt, setInt and hasKey allocate nothing once a key exists.
class PreferenceStore {
public:
  using Entries = std::map<std::string, std::int32_t, std::less<>>;

  /// A memory-only store: save() has nowhere to write and does nothing.
  PreferenceStore() = default;

  /// Loads the file (a missing one gives an empty store) and logs a warning when it was damaged.
  /// The storage must outlive the store.
  static PreferenceStore openFile(Storage& storage, std::filesystem::path path);

  /// Replaces the contents with the file's and remembers the path for save(). Returns false when
  /// the file was damaged, unreadable or not a regular file: `warning` then says which file and
  /// what is wrong, and the store is empty. A damaged file (including one too big for its storage)
  /// has been set aside (path + ".damaged-N", never overwriting an earlier copy); an unreadable
  /// one or one that is not a regular file is left in place and never saved over. A missing file
  /// is no damage. The storage must outlive the store.
  bool load(Storage& storage, std::filesystem::path path, std::string& warning);

  bool hasKey(std::string_view key) const;
  std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
  /// An empty key is refused with a logged error.
  void setInt(std::string_view key, std::int32_t value);
  /// Makes room ahead for a key a later setInt may add, so that adding it allocates nothing.
  /// The contents do not change.
  void reserveKey(std::string_view key);
  void deleteKey(std::string_view key);
  void deleteAll();

  /// True when the contents differ from what was last loaded or saved.
  bool changed() const { return changed_; }
  // Grows with every change, so a writer can tell whether a failed save is worth retrying.
  std::uint64_t revision() const { return revision_; }
  const Entries& entries() const { return entries_; }
  const std::filesystem::path& path() const { return path_; }

  /// Writes the file if anything changed, in one step (see Storage::writeAtomically). On failure
  /// logs an error, keeps everything in memory (still marked changed, so a later save retries)
  /// and returns false; the stored file is then the last complete save.
  bool save();

private:
  void serialize(std::string& out) const;
  std::vector<Entries::node_type>::iterator spareFor(std::string_view key);

  Entries entries_;
  Storage* storage_ = nullptr;
  std::filesystem::path path_;
  bool changed_ = false;
  std::uint64_t revision_ = 0;
  std::string refusal_;  // why the file found at load time must never be written over
  std::string buffer_;  // reused between saves
  std::vector<Entries::node_type> spare_;  // made by reserveKey, each for its own key
};

/// FNV-1a, 64-bit: the checksum of a preference file's body.
std::uint64_t preferenceChecksum(std::string_view bytes);

}  // namespace qf
