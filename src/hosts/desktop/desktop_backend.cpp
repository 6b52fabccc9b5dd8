// The desktop platform: SDL2 windows and sound, EGL offscreen surfaces, files in the user's
// data folder, a steady clock, and a loop that paces the frames.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "hosts/desktop/desktop_display.hpp"
#include "platform/backend/file_storage.hpp"
#include "platform/kits/analytics.hpp"
#include "platform/kits/data_folder.hpp"

namespace qf {

namespace {

class SdlAudioStream final : public AudioStream {
public:
    SdlAudioStream(AudioFormat format, AudioPull pull, void* user) : format_(format), pull_(pull), user_(user) {}
    ~SdlAudioStream() override {
        if (id_ == 0) return;
        SDL_CloseAudioDevice(id_);  // waits for a callback under way
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlAudioStream(const SdlAudioStream&) = delete;
    SdlAudioStream& operator=(const SdlAudioStream&) = delete;
    const AudioFormat& format() const override { return format_; }
    void lock() override { SDL_LockAudioDevice(id_); }
    void unlock() override { SDL_UnlockAudioDevice(id_); }

    // The device this stream owns from now on; it starts pulling.
    void start(SDL_AudioDeviceID id) {
        id_ = id;
        SDL_PauseAudioDevice(id_, 0);
    }

    static void callback(void* self, Uint8* stream, int bytes) {
        auto* s = static_cast<SdlAudioStream*>(self);
        const int sampleBytes = s->format_.format == SampleFormat::Int16 ? 2 : 4;
        AudioBlock block;
        block.data = stream;
        block.channels = s->format_.channels;
        block.format = s->format_.format;
        block.frames = bytes / sampleBytes / block.channels;
        s->pull_(s->user_, block);
    }

private:
    SDL_AudioDeviceID id_ = 0;
    AudioFormat format_;
    AudioPull pull_;
    void* user_;
};

class DesktopBackend final : public Backend {
public:
    std::unique_ptr<Display> openDisplay(const DisplayDesc& desc, std::string& error) override {
        try {
            return DesktopDisplay::create(desc);
        } catch (const std::exception& e) {
            error = e.what();
            return nullptr;
        }
    }

    std::unique_ptr<AudioStream> openAudio(const AudioFormat& wanted, AudioPull pull, void* user,
                                           std::string& error) override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("cannot start SDL audio: ") + SDL_GetError();
            return nullptr;
        }
        SDL_AudioSpec want{};
        want.freq = wanted.sampleRate;
        want.format = wanted.format == SampleFormat::Int16 ? AUDIO_S16SYS : AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(wanted.channels);
        want.samples = static_cast<Uint16>(wanted.bufferFrames);
        want.callback = &SdlAudioStream::callback;
        // The stream is made first so the callback has somewhere to go; a new device stays
        // paused until the stream starts it.
        auto stream = std::make_unique<SdlAudioStream>(wanted, pull, user);
        want.userdata = stream.get();
        SDL_AudioSpec got{};
        // No allowed changes: SDL converts to whatever the hardware wants, so the pull always
        // sees the format asked for.
        const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
        if (id == 0) {
            error = std::string("cannot open output device: ") + SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        stream->start(id);
        return stream;
    }

    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    Storage& storage() override { return files_; }
    std::string defaultPreferenceName() const override { return (userDataFolder() / "prefs.txt").string(); }
    std::string defaultAnalyticsName() const override { return defaultAnalyticsPath().string(); }

    // A desktop has no vibration motor; the haptics kit still records what was asked.
    void vibrate(std::string_view, std::span<const int>) override {}

    void runFrames(FrameCallback frame) override {
        // Pacing happens here, between frames: a frame itself never sleeps. Frames are due on a
        // fixed beat, so a sleep that wakes late is made up by the next one instead of adding up
        // (at 60 a second, waiting a full period after each frame ran at 59.6). A frame more
        // than one beat late starts the beat again rather than rushing to catch up.
        double due = now();
        for (;;) {
            const double start = now();
            const FrameResult r = frame();
            if (!r.keepGoing) return;
            const double end = now();
            double wait = r.waitSeconds;
            if (r.targetFrameRate > 0) {
                const double period = 1.0 / r.targetFrameRate;
                due = std::max(due + period, start);
                if (end > due + period) due = end;
                wait = std::max(wait, due - end);
            } else {
                due = end;
            }
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }

private:
    FileStorage files_;
};

}  // namespace

std::unique_ptr<Backend> makePlatformBackend() { return std::make_unique<DesktopBackend>(); }

}  // namespace qf
