#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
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
/// store then lives in memory only; so is a file reached through a symbolic link that is not a
/// preference file. Two running copies of the game take turns in the storage, and a save merges
/// what the file holds now with what this copy changed (see KeyRule), so neither copy undoes the
/// other's progress.
///
/// Main thread only (the writer thread of writeInBackground is the store's own). getInt, setInt,
/// hasKey and saveSoon allocate nothing once a key exists.
class PreferenceStore {
public:
    using Entries = std::map<std::string, std::int32_t, std::less<>>;

    /// How a key's value meets the value another copy of the game saved meanwhile, and the range
    /// it is held in on load, on setInt and on save.
    struct KeyRule {
        enum class Merge {
            Latest,  ///< this copy's value if it changed it since its last read or save, else the file's
            Larger,  ///< the larger of the two: levels and bests only move forward
            Add,     ///< the file's value plus what this copy added since its last read or save: balances
        };
        Merge merge = Merge::Latest;
        std::int32_t min = INT32_MIN;
        std::int32_t max = INT32_MAX;
        bool operator==(const KeyRule&) const = default;
    };
    using Rules = std::map<std::string, KeyRule, std::less<>>;

    /// A memory-only store: save() has nowhere to write and does nothing.
    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(PreferenceStore&&) noexcept;
    PreferenceStore& operator=(PreferenceStore&&) noexcept;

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
    /// Declares how a key merges and the range its values are held in; a value already present is
    /// brought into range at once (and so saved).
    void declareKey(std::string_view key, KeyRule rule);
    void deleteKey(std::string_view key);
    void deleteAll();

    /// True when the contents differ from what was last loaded or saved.
    bool changed() const;
    // Grows with every change, so a writer can tell whether a save is due.
    std::uint64_t revision() const { return revision_; }
    const Entries& entries() const { return entries_; }
    const std::filesystem::path& path() const;

    /// From now on saves are written by a thread of the store's own, so that a frame never waits
    /// for the disk. Without threads (a browser build) they stay where they are called.
    void writeInBackground();

    /// Writes the file now if anything changed, and waits for it: merged with what the file holds
    /// (see Storage::writeMerged), in one step. On failure logs an error, keeps everything in memory
    /// (still marked changed, so a later save retries) and returns false; the stored file is then
    /// the last complete save. The writes asked for by saveSoon are done first.
    bool flush();
    /// The same as flush.
    bool save() { return flush(); }
    /// Asks for the changes to be written without waiting: the writer thread gathers the saves of
    /// a moment into one write (without one, this writes at once, as flush does). Never waits for
    /// the disk; a failure is logged by the writer and leaves the store changed. `promptly` skips
    /// the gathering moment (a scene change).
    void saveSoon(bool promptly = false);

private:
    struct FileSide;
    std::vector<Entries::node_type>::iterator spareFor(std::string_view key);
    void handOver();

    Entries entries_;
    Rules rules_;
    std::uint64_t rulesRevision_ = 0;
    std::uint64_t revision_ = 0;
    std::vector<Entries::node_type> spare_;  // made by reserveKey, each for its own key
    std::unique_ptr<FileSide> file_;         // the path, the writer and what it works on
};

/// FNV-1a, 64-bit: the checksum of a preference file's body.
std::uint64_t preferenceChecksum(std::string_view bytes);

}  // namespace qf
