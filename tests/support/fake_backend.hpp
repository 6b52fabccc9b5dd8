/*
 * Keeps files in a map and time in a plain number, both public, so a test can prepare them
 * beforehand and inspect them afterwards. FakeBackend owns one MemoryStorage and storage() returns
 * that same object, so saved data shows up in its `files` member. Opening a display or an audio
 * stream fails with a message, and within this code only runFrames moves the clock.
 */
#pragma once
// A platform for tests: storage in memory, and a record of every write and vibration, so a
// test can see exactly what the engine asked of its platform.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend/backend.hpp"

namespace qf::test {

class MemoryStorage final : public Storage {
public:
    // The transparent std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::string, std::less<>> files;
    std::vector<std::string> writes;  // "write NAME" / "append NAME" / "aside NAME", in order

    StoredFile read(std::string_view name) override {
        StoredFile out;
        if (auto it = files.find(name); it != files.end()) {
            out.status = StoredFile::Status::Found;
            out.bytes = it->second;
        }
        return out;
    }
    bool writeAtomically(std::string_view name, std::string_view bytes, std::string&) override {
        writes.push_back("write " + std::string(name));
        files[std::string(name)] = std::string(bytes);
        return true;
    }
    // A new name starts empty through operator[], so appending "a" and then "b" leaves "a\nb\n".
    bool appendLine(std::string_view name, std::string_view line, std::string&) override {
        writes.push_back("append " + std::string(name));
        (files[std::string(name)] += line) += '\n';
        return true;
    }
    SetAsideResult setAside(std::string_view name, const StoredFile&) override {
        writes.push_back("aside " + std::string(name));
        // The name must be present, as extract needs a real element. Re-keying the node turns
        // "prefs" into "prefs.damaged-1" without copying its bytes.
        auto node = files.extract(files.find(name));
        node.key() += ".damaged-1";
        SetAsideResult out;
        out.status = SetAsideResult::Status::Moved;
        // Read before the insert, which empties the node.
        out.name = node.key();
        files.insert(std::move(node));
        return out;
    }
};

class FakeBackend final : public Backend {
public:
    MemoryStorage files;
    std::vector<std::string> vibrations;  // pattern names, in order
    double clock = 0;

    std::unique_ptr<Display> openDisplay(const DisplayDesc&, std::string& error) override {
        error = "no display in tests";
        return nullptr;
    }
    std::unique_ptr<AudioStream> openAudio(const AudioFormat&, AudioPull, void*, std::string& error) override {
        error = "no sound in tests";
        return nullptr;
    }
    double now() const override { return clock; }
    Storage& storage() override { return files; }
    std::string defaultPreferenceName() const override { return "prefs"; }
    std::string defaultAnalyticsName() const override { return "analytics"; }
    void vibrate(std::string_view pattern, std::span<const int> onOffMillis) override {
        // Throws before recording, so a rejected pattern never appears in `vibrations`.
        if (onOffMillis.empty()) throw std::logic_error("a vibration without durations");
        vibrations.emplace_back(pattern);
    }
    // The clock advances only after a frame that asks to go on: two such frames and a final one
    // leave it 2/60 s later.
    void runFrames(FrameCallback frame) override {
        while (frame().keepGoing) clock += 1.0 / 60.0;
    }
};

}  // namespace qf::test
