#pragma once
// The player's files in the page's local storage, replaced atomically. Browser only.
#include "platform/backend/backend.hpp"

namespace qf {

/// A file NAME is kept in two slots, "quillfen:NAME:a" and ":b", and the key "quillfen:NAME"
/// says which one is current. A write fills the other slot and then switches the pointer,
/// so a page ended between the two keeps the old contents. A failed write (storage off in
/// private mode, quota full) is also shown in the page, and play goes on. A pointer that does
/// not name a slot holding data, while a slot does, is damage: the slots are copied aside
/// (NAME.damaged-N) and the one with data is read, so no write replaces the only save.
class BrowserStorage final : public Storage {
public:
    BrowserStorage();
    StoredFile read(std::string_view name) override;
    bool writeAtomically(std::string_view name, std::string_view bytes, std::string& error) override;
    bool appendLine(std::string_view name, std::string_view line, std::string& error) override;
    SetAsideResult setAside(std::string_view name, const StoredFile& seen) override;

private:
    StoredFile readWhole(std::string_view name);
    bool report(bool ok, const std::string& error);
    bool reported_ = false;
};

}  // namespace qf
