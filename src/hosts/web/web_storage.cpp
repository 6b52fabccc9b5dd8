#include "hosts/web/web_storage.hpp"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

// The slot a name's current contents live in. The pointer normally names a slot that exists;
// anything else (a pointer gone, garbled, or naming an empty slot while a slot holds data) is
// damage: every slot present is first copied aside (NAME.damaged-N), as a damaged file is on
// the desktop, and the pointer is set to a slot that holds data, so the next write fills the
// other one instead of replacing the only save there is.
EM_JS(void, qf_storage_setup, (), {
    var store = {};
    store.get = function(key) { return localStorage.getItem(key); };
    store.free = function(base) {
        for (var n = 1;; ++n)
            if (localStorage.getItem(base + '.damaged-' + n) === null) return base + '.damaged-' + n;
    };
    store.current = function(key) {
        var pointer = localStorage.getItem(key);
        var a = localStorage.getItem(key + ':a'), b = localStorage.getItem(key + ':b');
        if ((pointer === 'a' && a !== null) || (pointer === 'b' && b !== null)) return pointer;
        if (a === null && b === null) return null;
        var base = key.substring('quillfen:'.length);
        [['a', a], ['b', b]].forEach(function(slot) {
            if (slot[1] === null) return;
            var aside = store.free(key);
            localStorage.setItem(aside + ':a', slot[1]);
            localStorage.setItem(aside, 'a');
        });
        var kept = a !== null ? 'a' : 'b';
        localStorage.setItem(key, kept);
        console.warn('quillfen: the save pointer of ' + base + ' was damaged (' + JSON.stringify(pointer) +
                     '); its slots are kept aside and slot ' + kept + ' is read');
        return kept;
    };
    Module['qfStorage'] = store;
});

// Bytes travel as one character per byte, so any file (not only UTF-8) survives.
EM_JS(char*, qf_storage_read, (const char* name, int* size, int* status), {
    var key = 'quillfen:' + UTF8ToString(name);
    var text;
    try {
        var slot = Module['qfStorage'].current(key);
        text = slot === null ? null : localStorage.getItem(key + ':' + slot);
    } catch (e) {
        HEAP32[status >> 2] = 3;
        return allocateUTF8('browser storage is off: ' + e.message);
    }
    if (text === null) {
        HEAP32[status >> 2] = 1;
        return 0;
    }
    var out = _malloc(text.length + 1);
    for (var i = 0; i < text.length; ++i) HEAPU8[out + i] = text.charCodeAt(i) & 255;
    HEAP32[size >> 2] = text.length;
    HEAP32[status >> 2] = 0;
    return out;
});

// Returns 0 on success, else an error text (malloc'ed). The new contents go to the slot that
// is not current, and only then does the pointer move: a page ended at any moment between
// keeps one whole save.
EM_JS(char*, qf_storage_write, (const char* name, const char* bytes, int size), {
    var key = 'quillfen:' + UTF8ToString(name);
    var parts = [];
    for (var i = 0; i < size; i += 8192)
        parts.push(String.fromCharCode.apply(null, HEAPU8.subarray(bytes + i, bytes + Math.min(size, i + 8192))));
    var next;
    try {
        var old = Module['qfStorage'].current(key);
        next = old === 'a' ? 'b' : 'a';
        localStorage.setItem(key + ':' + next, parts.join(""));
        localStorage.setItem(key, next);
        if (old !== null) localStorage.removeItem(key + ':' + old);
        return 0;
    } catch (e) {
        try { if (next) localStorage.removeItem(key + ':' + next); } catch (e2) {}
        return allocateUTF8('cannot save to browser storage: ' + e.message);
    }
});

EM_JS(int, qf_storage_exists, (const char* name), {
    try { return localStorage.getItem('quillfen:' + UTF8ToString(name)) !== null ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(void, qf_storage_remove, (const char* name), {
    var key = 'quillfen:' + UTF8ToString(name);
    try {
        localStorage.removeItem(key + ':a');
        localStorage.removeItem(key + ':b');
        localStorage.removeItem(key);
    } catch (e) {}
});

// The page shows the problem over the game (an empty text hides it again).
EM_JS(void, qf_storage_problem, (const char* text), {
    if (Module['storageProblem']) Module['storageProblem'](UTF8ToString(text));
});

namespace qf {

namespace {

std::string takeText(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

}  // namespace

BrowserStorage::BrowserStorage() { qf_storage_setup(); }

// The whole stored value, whatever its size.
StoredFile BrowserStorage::readWhole(std::string_view name) {
    const std::string key(name);
    int size = 0, status = 0;
    char* bytes = qf_storage_read(key.c_str(), &size, &status);
    StoredFile file;
    if (status == 1) return file;
    if (status == 3) {
        file.status = StoredFile::Status::Unreadable;
        file.error = takeText(bytes);
        return file;
    }
    file.status = StoredFile::Status::Found;
    file.bytes.assign(bytes, static_cast<std::size_t>(size));
    std::free(bytes);
    return file;
}

StoredFile BrowserStorage::read(std::string_view name) {
    StoredFile file = readWhole(name);
    if (file.status == StoredFile::Status::Found && file.bytes.size() > kMaxFileBytes) {
        file.status = StoredFile::Status::TooBig;
        file.bytes.clear();
    }
    return file;
}

bool BrowserStorage::writeAtomically(std::string_view name, std::string_view bytes, std::string& error) {
    const std::string key(name);
    char* problem = qf_storage_write(key.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    if (problem) error = takeText(problem);
    return report(problem == nullptr, error);
}

bool BrowserStorage::appendLine(std::string_view name, std::string_view line, std::string& error) {
    StoredFile file = readWhole(name);
    if (file.status == StoredFile::Status::Unreadable) {
        error = file.error;
        return report(false, error);
    }
    file.bytes.append(line);
    file.bytes += '\n';
    return writeAtomically(name, file.bytes, error);
}

SetAsideResult BrowserStorage::setAside(std::string_view name, const StoredFile& seen) {
    SetAsideResult result;
    // Another tab may have saved since the damage was seen: then nothing is moved.
    const StoredFile now = read(name);
    if (now.status != seen.status || now.bytes != seen.bytes) {
        result.status = SetAsideResult::Status::Changed;
        return result;
    }
    const StoredFile whole = readWhole(name);
    if (whole.status != StoredFile::Status::Found) {
        result.error = whole.status == StoredFile::Status::Missing ? "nothing stored under that name" : whole.error;
        return result;
    }
    for (int n = 1;; ++n) {
        std::string aside = std::string(name) + ".damaged-" + std::to_string(n);
        if (qf_storage_exists(aside.c_str())) continue;
        if (!writeAtomically(aside, whole.bytes, result.error)) return result;
        qf_storage_remove(std::string(name).c_str());
        result.status = SetAsideResult::Status::Moved;
        result.name = std::move(aside);
        return result;
    }
}

bool BrowserStorage::report(bool ok, const std::string& error) {
    if (!ok) {
        qf_storage_problem(("Progress is not being saved (" + error + "). You can keep playing.").c_str());
        reported_ = true;
    } else if (reported_) {
        qf_storage_problem("");
        reported_ = false;
    }
    return ok;
}

}  // namespace qf
