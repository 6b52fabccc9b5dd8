// Feeds arbitrary bytes to the preference-file reader. A damaged file must give a warning
// and an empty store; a file that loads must write back and load to the same entries.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/backend/file_storage.hpp"
#include "platform/store/preference_store.hpp"

namespace {
qf::FileStorage files;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("quillfen-fuzz-prefs-" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    const fs::path file = dir / "prefs.txt";
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    qf::PreferenceStore store;
    std::string warning;
    const bool loaded = store.load(files, file, warning);
    if (!warning.empty() && !store.entries().empty()) std::abort();  // damaged, yet not empty
    if (loaded && warning.empty() && !store.entries().empty()) {
        auto before = store.entries();
        store.setInt("__fuzz_touch", 1);
        store.deleteKey("__fuzz_touch");
        if (!store.save()) std::abort();
        qf::PreferenceStore again;
        std::string w2;
        again.load(files, file, w2);
        if (!w2.empty() || again.entries() != before) std::abort();
    }
    return 0;
}
