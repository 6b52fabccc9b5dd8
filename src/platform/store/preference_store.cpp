#include "platform/store/preference_store.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/kits/log.hpp"
#include "platform/kits/write_behind.hpp"

namespace qf {

namespace {

constexpr std::string_view kHeader = "quillfen-preferences 1";
// The header without its version, used to tell another format version from a foreign file. It must
// stay a prefix of kHeader.
constexpr std::string_view kMagic = "quillfen-preferences ";
constexpr std::string_view kEnd = "end ";

// A space ends the key, a newline ends the entry and '%' starts an escape, so none of these may
// appear bare in a written key.
bool plainKeyByte(unsigned char c) { return c > ' ' && c <= '~' && c != '%'; }

void appendKey(std::string& out, std::string_view key) {
    constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        if (plainKeyByte(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> decodeKey(std::string_view text) {
    std::string key;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hexDigit(text[i + 1]);
            const int low = hexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            key += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (plainKeyByte(c)) {
            key += static_cast<char>(c);
        } else {
            return std::nullopt;
        }
    }
    if (key.empty()) return std::nullopt;
    return key;
}

template <typename Int>
bool parseWhole(std::string_view text, Int& value, int base = 10) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc{} && end == text.data() + text.size();
}

std::string shown(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::string out = "'";
    for (const char ch : text.substr(0, kShown)) {
        const auto c = static_cast<unsigned char>(ch);
        out += (c >= ' ' && c <= '~') ? ch : '?';
    }
    if (text.size() > kShown) out += "...";
    out += '\'';
    return out;
}

struct ParseError {
    std::size_t line;  // 0 when the problem is the file as a whole
    std::string problem;
    bool foreign = false;  // not a preference file at all, rather than a damaged one
};

std::optional<ParseError> parse(std::string_view data, PreferenceStore::Entries& entries) {
    if (data.empty()) return ParseError{0, "empty file", true};
    // The header first: a foreign file should be called that, not "truncated".
    const std::string_view first = data.substr(0, data.find('\n'));
    if (first != kHeader) {
        if (first.starts_with(kMagic))
            return ParseError{1, "unsupported format version " + shown(first.substr(kMagic.size()))};
        return ParseError{1, "not a preference file: bad first line " + shown(first), true};
    }

    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        const std::size_t newline = data.find('\n', start);
        if (newline == std::string_view::npos) {
            return ParseError{lines.size() + 1, "truncated: last line does not end"};
        }
        lines.push_back(data.substr(start, newline - start));
        start = newline + 1;
    }

    const std::string_view footer = lines.back();
    if (lines.size() < 2 || !footer.starts_with(kEnd)) return ParseError{lines.size(), "truncated: no end line"};

    // Check the hash before reading entries, so damage is reported as damage and not as
    // whatever odd entry it happened to produce.
    const std::string_view counts = footer.substr(kEnd.size());
    const std::size_t space = counts.find(' ');
    std::size_t count = 0;
    std::uint64_t sum = 0;
    if (space == std::string_view::npos || !parseWhole(counts.substr(0, space), count) ||
        counts.size() - space - 1 != 16 || !parseWhole(counts.substr(space + 1), sum, 16))
        return ParseError{lines.size(), "bad end line " + shown(footer)};
    const std::size_t bodyBytes = data.size() - footer.size() - 1;
    if (preferenceChecksum(data.substr(0, bodyBytes)) != sum)
        return ParseError{lines.size(), "checksum mismatch: the file is damaged"};

    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t gap = line.find(' ');
        if (gap == std::string_view::npos || line.find(' ', gap + 1) != std::string_view::npos)
            return ParseError{i + 1, "expected 'key value', got " + shown(line)};
        const auto key = decodeKey(line.substr(0, gap));
        if (!key) return ParseError{i + 1, "bad key " + shown(line.substr(0, gap))};
        std::int32_t value = 0;
        if (!parseWhole(line.substr(gap + 1), value))
            return ParseError{i + 1, "bad value " + shown(line.substr(gap + 1)) + " for key " + shown(*key) +
                                         " (expected a 32-bit integer)"};
        if (!entries.emplace(std::move(*key), value).second)
            return ParseError{i + 1, "duplicate key " + shown(line.substr(0, gap))};
    }
    if (entries.size() != count)
        return ParseError{lines.size(), "end line counts " + std::to_string(count) + " entries but " +
                                            std::to_string(entries.size()) + " are present"};
    return std::nullopt;
}

void serialize(const PreferenceStore::Entries& entries, std::string& out) {
    out.clear();
    out += kHeader;
    out += '\n';
    char number[24];
    for (const auto& [key, value] : entries) {
        appendKey(out, key);
        out += ' ';
        const auto [end, ec] = std::to_chars(number, number + sizeof number, value);
        out.append(number, end);
        out += '\n';
    }
    const std::uint64_t sum = preferenceChecksum(out);
    std::snprintf(number, sizeof number, "%016llx", static_cast<unsigned long long>(sum));
    out += kEnd;
    out += std::to_string(entries.size());
    out += ' ';
    out += number;
    out += '\n';
}

std::int32_t clampedTo(std::int64_t value, const PreferenceStore::KeyRule& rule) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, rule.min, rule.max));
}

const PreferenceStore::KeyRule kAnyValue{};

const PreferenceStore::KeyRule& ruleOf(const PreferenceStore::Rules& rules, std::string_view key) {
    const auto found = rules.find(key);
    return found != rules.end() ? found->second : kAnyValue;
}

}  // namespace

std::uint64_t preferenceChecksum(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Everything a save works with, apart from the frame's own entries: the writer thread (when
// there is one) reads only this, and the frame hands it a copy under the lock.
struct PreferenceStore::FileSide final : FileMerge {
    Storage* storage = nullptr;
    std::filesystem::path path;
    std::string refusal;  // why the file found at load time must never be written over

    std::mutex handing;  // guards the four below, which the frame fills
    Entries handed;
    std::vector<Entries::node_type> handedSpare;  // made by reserveKey, so a new key hands over in place
    Rules handedRules;
    std::uint64_t handedRulesRevision = 0;
    std::uint64_t handedRevision = 0;

    // The writer's own: what it writes, what this copy held at its last read or save, what the
    // file holds now, the merge of the two.
    Entries mine;
    Rules rules;
    Entries synced;
    Entries found;
    Entries merged;
    std::uint64_t revision = 0;

    std::atomic<std::uint64_t> saved{0};  // the revision the file holds
    std::unique_ptr<WriteBehind> writer;  // last: stopped (its last write done) before the rest goes

    void write();
    bool bytesFor(const StoredFile& now, std::string& bytes, std::string& error) override;
};

void PreferenceStore::FileSide::write() {
    {
        const std::lock_guard lock(handing);
        if (handedRevision == saved.load()) return;
        // Assignment reuses the nodes of the last time, so the frame's lock is short.
        mine = handed;
        rules = handedRules;
        revision = handedRevision;
    }
    const auto failed = [this](std::string_view why) {
        logError("preferences: cannot save " + path.string() + ": " + std::string(why) +
                 "; changes are kept in memory");
    };
    if (!refusal.empty()) return failed(refusal);
    std::string error;
    if (!storage->writeMerged(path.string(), *this, error)) return failed(error);
    synced = mine;
    saved.store(revision);
}

// Under the storage's lock: another copy may have saved since this one last read or saved.
bool PreferenceStore::FileSide::bytesFor(const StoredFile& now, std::string& bytes, std::string& error) {
    found.clear();
    // A damaged file holds nothing to keep (it was set aside when it was found at load).
    if (now.status == StoredFile::Status::Found && parse(now.bytes, found)) found.clear();
    merged = found;
    for (const auto& [key, value] : mine) {
        const KeyRule& rule = ruleOf(rules, key);
        const auto before = synced.find(key);
        const auto there = merged.find(key);
        std::int64_t result = value;
        if (there != merged.end()) {
            const std::int64_t theirs = there->second;
            switch (rule.merge) {
                case KeyRule::Merge::Latest:
                    if (before != synced.end() && before->second == value) result = theirs;
                    break;
                case KeyRule::Merge::Larger:
                    result = std::max<std::int64_t>(theirs, value);
                    break;
                case KeyRule::Merge::Add:
                    result = theirs + value - (before != synced.end() ? before->second : 0);
                    break;
            }
        }
        merged.insert_or_assign(key, clampedTo(result, rule));
    }
    // What this copy removed since, it removed; what only the other copy has stays.
    for (const auto& [key, value] : synced)
        if (!mine.contains(key)) merged.erase(key);
    serialize(merged, bytes);
    // Never write what the next start would refuse to read.
    if (bytes.size() > Storage::kMaxFileBytes) {
        error = "the file would be larger than " + std::to_string(Storage::kMaxFileBytes >> 20) + " MiB";
        return false;
    }
    return true;
}

PreferenceStore::PreferenceStore() : file_(std::make_unique<FileSide>()) {}
PreferenceStore::~PreferenceStore() = default;
PreferenceStore::PreferenceStore(PreferenceStore&&) noexcept = default;
PreferenceStore& PreferenceStore::operator=(PreferenceStore&&) noexcept = default;

PreferenceStore PreferenceStore::openFile(Storage& storage, std::filesystem::path path) {
    PreferenceStore store;
    std::string warning;
    if (!store.load(storage, std::move(path), warning)) logWarning(warning);
    return store;
}

bool PreferenceStore::load(Storage& storage, std::filesystem::path path, std::string& warning) {
    if (file_->writer) file_->writer->flush();
    FileSide& side = *file_;
    side.storage = &storage;
    side.path = std::move(path);
    side.refusal.clear();
    entries_.clear();
    warning.clear();
    const auto loaded = [&](bool sound) {
        side.synced = entries_;
        side.saved.store(revision_);
        {
            const std::lock_guard lock(side.handing);
            side.handedRevision = revision_;
        }
        return sound;
    };
    const std::string name = side.path.string();
    const std::string named = "preferences " + name;

    // Another copy of the game may replace the file between our read and setting it aside; then
    // its new contents are read again. A file that keeps changing is left to its writer.
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        const StoredFile file = storage.read(name);
        std::optional<ParseError> problem;
        switch (file.status) {
            case StoredFile::Status::Missing:
                return loaded(true);
            case StoredFile::Status::NotAFile:
                // Not ours to move or replace: a device, a FIFO or a folder stays exactly as it is.
                side.refusal = file.error + ", and is left as it is";
                warning = named + ": " + side.refusal + "; nothing is saved there; starting with empty preferences";
                return loaded(false);
            case StoredFile::Status::Unreadable:
                // An unreadable file may still hold the player's progress: leave it, and never save over it.
                side.refusal = "it could not be read (" + file.error + "), so it is not written over";
                warning = named + ": cannot read: " + file.error +
                          "; left as it is and not written; starting with empty preferences";
                return loaded(false);
            case StoredFile::Status::TooBig:
                problem = ParseError{0,
                                     "larger than " + std::to_string(Storage::kMaxFileBytes >> 20) +
                                         " MiB, too big for a preference file",
                                     true};
                break;
            case StoredFile::Status::Found:
                problem = parse(file.bytes, entries_);
                break;
        }
        if (!problem) return loaded(true);
        entries_.clear();

        warning = named;
        if (problem->line > 0) warning += ":" + std::to_string(problem->line);
        warning += ": " + problem->problem;
        // A link the player made to some other file of theirs is a mistake in the path, not a
        // damaged save: that file is neither moved nor written over.
        if (file.viaLink && problem->foreign) {
            side.refusal = "it is a symbolic link to a file that is not a preference file, which is left as it is";
            warning +=
                "; it is reached through a symbolic link, so it is left as it is and nothing is saved there;"
                " starting with empty preferences";
            return loaded(false);
        }
        const SetAsideResult aside = storage.setAside(name, file);
        if (aside.status == SetAsideResult::Status::Changed && attempt < kAttempts) continue;
        switch (aside.status) {
            case SetAsideResult::Status::Moved:
                warning += "; kept aside as " + aside.name;
                break;
            case SetAsideResult::Status::Changed:
                warning += "; it keeps changing, so it is left as it is";
                break;
            case SetAsideResult::Status::Failed:
                warning += "; could not keep it aside (" + aside.error + ")";
                break;
        }
        warning += "; starting with empty preferences";
        return loaded(false);
    }
}

bool PreferenceStore::hasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

std::int32_t PreferenceStore::getInt(std::string_view key, std::int32_t fallback) const {
    const auto found = entries_.find(key);
    return found != entries_.end() ? found->second : fallback;
}

void PreferenceStore::setInt(std::string_view key, std::int32_t value) {
    if (key.empty()) {
        logError("preferences: refusing to store a value under an empty key");
        return;
    }
    value = clampedTo(value, ruleOf(rules_, key));
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        if (const auto spare = spareFor(key); spare != spare_.end()) {
            spare->mapped() = value;
            entries_.insert(std::move(*spare));
            *spare = std::move(spare_.back());
            spare_.pop_back();
        } else {
            entries_.emplace(std::string(key), value);
        }
        ++revision_;
    } else if (found->second != value) {
        found->second = value;
        ++revision_;
    }
}

std::vector<PreferenceStore::Entries::node_type>::iterator PreferenceStore::spareFor(std::string_view key) {
    return std::find_if(spare_.begin(), spare_.end(), [&](const Entries::node_type& n) { return n.key() == key; });
}

void PreferenceStore::reserveKey(std::string_view key) {
    if (key.empty() || hasKey(key)) return;
    if (spareFor(key) != spare_.end()) return;
    Entries made;
    made.emplace(std::string(key), 0);
    spare_.push_back(made.extract(made.begin()));
    // A second, for the copy handed to the writer.
    made.emplace(std::string(key), 0);
    const std::lock_guard lock(file_->handing);
    file_->handedSpare.push_back(made.extract(made.begin()));
}

void PreferenceStore::declareKey(std::string_view key, KeyRule rule) {
    if (key.empty()) return;
    if (const auto found = rules_.find(key); found != rules_.end())
        found->second = rule;
    else
        rules_.emplace(std::string(key), rule);
    ++rulesRevision_;
    if (const auto found = entries_.find(key); found != entries_.end()) setInt(key, found->second);
}

void PreferenceStore::deleteKey(std::string_view key) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return;
    entries_.erase(found);
    ++revision_;
}

void PreferenceStore::deleteAll() {
    if (entries_.empty()) return;
    entries_.clear();
    ++revision_;
}

bool PreferenceStore::changed() const { return file_->saved.load() != revision_; }

const std::filesystem::path& PreferenceStore::path() const { return file_->path; }

// In place, node by node: a copy would allocate whenever a key came or went.
void PreferenceStore::handOver() {
    FileSide& side = *file_;
    const std::lock_guard lock(side.handing);
    Entries& handed = side.handed;
    for (auto it = handed.begin(); it != handed.end();) {
        if (entries_.contains(it->first)) {
            ++it;
        } else {
            side.handedSpare.push_back(handed.extract(it++));
        }
    }
    for (const auto& [key, value] : entries_) {
        if (const auto found = handed.find(key); found != handed.end()) {
            found->second = value;
        } else if (!side.handedSpare.empty()) {
            Entries::node_type node = std::move(side.handedSpare.back());
            side.handedSpare.pop_back();
            node.key() = key;
            node.mapped() = value;
            handed.insert(std::move(node));
        } else {
            handed.emplace(key, value);
        }
    }
    // Rules change only when keys are declared, at a scene's load.
    if (side.handedRulesRevision != rulesRevision_) {
        side.handedRules = rules_;
        side.handedRulesRevision = rulesRevision_;
    }
    side.handedRevision = revision_;
}

void PreferenceStore::saveSoon(bool promptly) {
    if (!changed() || file_->path.empty() || !file_->storage) return;
    handOver();
    if (file_->writer)
        file_->writer->request(promptly);
    else
        file_->write();
}

bool PreferenceStore::flush() {
    if (!changed() || file_->path.empty() || !file_->storage) return true;
    handOver();
    if (file_->writer) {
        file_->writer->request(true);
        file_->writer->flush();
    } else {
        file_->write();
    }
    return !changed();
}

void PreferenceStore::writeInBackground() {
    if (file_->writer || WriteBehind::inline_()) return;
    FileSide* side = file_.get();
    // A moment long enough to take in every coin of a runway's count, short enough that a crash
    // right after loses next to nothing.
    file_->writer = std::make_unique<WriteBehind>([side] { side->write(); }, std::chrono::milliseconds(100));
}

}  // namespace qf
