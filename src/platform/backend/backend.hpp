#pragma once
// What a platform supplies to the engine, and nothing else: a window or an offscreen surface
// with its input events and GL context, an audio output that pulls samples, sound file
// decoding, a clock, small persistent files by name, vibration, and the driving of frames.
//
// The engine is written against this header only. A build links exactly one implementation
// (desktop: SDL2, EGL and the file system; web: the browser), chosen by the build, and gets
// it from makePlatformBackend(). No platform header (SDL, EGL, GL, html5) is seen from here.
//
// Threads: everything is called on the main thread, except the audio pull, which a platform
// may call on its own audio thread (see AudioStream::lock).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/input_feed.hpp"

namespace qf {

struct Image;  // platform/render/image.hpp: an RGBA picture, top row first

// ---- window, input events and the GL context ------------------------------------------

/// What the game wants to draw into; a window may end up another size (see drawableSize).
struct DisplayDesc {
    std::string title = "Quillfen";
    int width = 540;         ///< pixels
    int height = 960;        ///< pixels
    bool offscreen = false;  ///< no window: a framebuffer of exactly width x height (screenshots)
    bool resizable = true;
    bool vsync = true;  ///< let the display pace the frames when it can
    int samples = 4;    ///< multisampling; 0 or 1 turns it off
};

/// What happened to the window or page since the last pump, besides input.
struct DisplayEvents {
    bool closed = false;      ///< the player closed the window: this is the last frame
    bool hidden = false;      ///< not visible now (page hidden, window minimised): play pauses
    bool suspending = false;  ///< the platform may end the process without warning soon: save now
};

/// A drawing surface with a current OpenGL ES 3.0-compatible context (desktop: 3.3 core).
/// The context stays current on the main thread from creation until the display goes.
class Display {
public:
    virtual ~Display() = default;

    /// Delivers the input events waiting since the last call, in screen pixels with the origin
    /// at the bottom-left. The first finger down (or a held left mouse button) is the touch;
    /// further fingers are ignored until it lifts.
    virtual DisplayEvents pumpEvents(InputFeed& input) = 0;

    /// Pixels the screen cameras draw into now (a window may be resized or rotated).
    virtual void drawableSize(int& width, int& height) const = 0;
    /// The GL framebuffer that stands for the screen (0 for a window's own).
    virtual std::uint32_t screenFramebuffer() const = 0;
    /// Shows the finished picture (window) or completes its drawing (offscreen).
    virtual void swap() = 0;
    /// The picture on the screen framebuffer; throws std::runtime_error when it cannot be read.
    virtual Image readPixels() const = 0;
    /// How the context was made, for messages: "sdl-window", "egl-surfaceless", "webgl2", ...
    virtual std::string_view kind() const = 0;
    /// The share of the screen's width and height the world is drawn at, scaled up to fill it;
    /// the interface is drawn over it at full size, so it stays sharp. A platform whose frames
    /// run late (a software rasteriser) lowers it.
    virtual float sceneScale() const { return 1.0f; }
};

// ---- audio output -----------------------------------------------------------------------

enum class SampleFormat { Float32, Int16 };

/// An interleaved stream: `channels` samples a frame, `sampleRate` frames a second.
struct AudioFormat {
    int sampleRate = 48000;
    int channels = 2;
    SampleFormat format = SampleFormat::Float32;
    int bufferFrames = 512;  ///< frames a pull asks for, about 11 ms: taps must feel immediate
};

/// One pull: fill `frames` frames of `format` at `data` (float or int16_t, as the format says).
struct AudioBlock {
    void* data = nullptr;
    int frames = 0;
    int channels = 2;
    SampleFormat format = SampleFormat::Float32;
};

/// Called whenever the output needs more sound; must fill the whole block and not block.
using AudioPull = void (*)(void* user, const AudioBlock& block);

/// An open output that keeps pulling until it is destroyed (destruction waits for a pull
/// under way to end).
class AudioStream {
public:
    virtual ~AudioStream() = default;
    /// What the output runs at; the pull always sees this format.
    virtual const AudioFormat& format() const = 0;
    /// Holds the pull off while the main thread changes what it reads; a platform whose pull
    /// runs on the main thread does nothing here.
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

// ---- persistent files -----------------------------------------------------------------------

/// A read of a stored file.
struct StoredFile {
    enum class Status {
        Found,
        Missing,     ///< never written: no error
        NotAFile,    ///< something else is in its place; left alone
        Unreadable,  ///< there but cannot be read: never write over it
        TooBig,      ///< larger than Storage::kMaxFileBytes: damaged, as no write makes one (bytes empty)
    };
    Status status = Status::Missing;
    std::string bytes;     ///< the whole file, when Found
    std::string error;     ///< why, for NotAFile and Unreadable (e.g. "Permission denied")
    bool viaLink = false;  ///< the name is a symbolic link, followed to this file
};

/// What a merged write puts in the file's place, given what the file holds at that moment.
class FileMerge {
public:
    /// False refuses the write, with `error` saying why.
    virtual bool bytesFor(const StoredFile& now, std::string& bytes, std::string& error) = 0;

protected:
    ~FileMerge() = default;
};

/// What setAside did.
struct SetAsideResult {
    enum class Status {
        Moved,    ///< the file is gone from its name and kept under `name`
        Changed,  ///< it no longer holds what was read: nothing moved; read it again
        Failed,   ///< nothing moved; `error` says why
    };
    Status status = Status::Failed;
    std::string name;
    std::string error;
};

/// The player's few small files (the preference file, the analytics lines) by logical name.
/// On the desktop a name is a file path; a browser maps it to its own storage. Errors are
/// returned as short texts that name what failed ("cannot create X.tmp: No space left on
/// device"); the caller adds whose file it was. Two copies of the game may use the same names
/// at once: each call is whole on its own, and of two replacements the later one wins.
class Storage {
public:
    /// These files are small; anything larger is damage, and is never read into memory.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    virtual ~Storage() = default;

    /// The whole file, or TooBig past kMaxFileBytes.
    virtual StoredFile read(std::string_view name) = 0;
    /// Replaces the file so that a crash or power loss at any moment leaves the old contents
    /// or the new, never a mix. False and `error` on failure (the old contents then remain),
    /// and when something that is not a file holds the name (it is left alone). Callers keep
    /// `bytes` within kMaxFileBytes.
    virtual bool writeAtomically(std::string_view name, std::string_view bytes, std::string& error) = 0;
    /// As writeAtomically, with the bytes made by `merge` from the file as it is now, with no
    /// other copy's replacement between the read and the write. The default reads and then
    /// writes, which is enough where one copy runs at a time.
    virtual bool writeMerged(std::string_view name, FileMerge& merge, std::string& error);
    /// Appends `line` and a '\n' in one piece, so the lines of two writers never interleave.
    /// Not synced: a line of the last moment before a power loss may be lost.
    virtual bool appendLine(std::string_view name, std::string_view line, std::string& error) = 0;
    /// Moves a damaged file out of the way as name + ".damaged-N", never replacing an earlier
    /// copy, but only while it is still as `seen` (the read that found it damaged) shows it:
    /// same status, same bytes. Another copy of the game may have replaced it with a sound file
    /// since, and that one must stay (Changed).
    virtual SetAsideResult setAside(std::string_view name, const StoredFile& seen) = 0;
};

// ---- frames -------------------------------------------------------------------------------

/// A frame's answer to the loop that drives it.
struct FrameResult {
    bool keepGoing = true;
    /// Frames a second the game wants (-1: as fast as the display allows). A loop that is not
    /// paced by the display waits between frames to keep to it.
    int targetFrameRate = -1;
    /// Extra wall-clock time the game asks to pass before the next frame (a frame-rate cap).
    double waitSeconds = 0;
};

/// One frame of the game: gathers input, steps, draws. Never blocks or sleeps.
using FrameCallback = std::function<FrameResult()>;

// ---- the platform ---------------------------------------------------------------------------

class Backend {
public:
    virtual ~Backend() = default;

    /// A window, or an offscreen surface when desc.offscreen; nullptr and `error` when neither
    /// can be made. One display at a time.
    virtual std::unique_ptr<Display> openDisplay(const DisplayDesc& desc, std::string& error) = 0;

    /// Opens the default output and starts calling `pull(user, block)`; nullptr and `error`
    /// when there is no usable output (the game then runs silent). The rate and channel count
    /// asked for are delivered; the platform converts if its device wants others.
    virtual std::unique_ptr<AudioStream> openAudio(const AudioFormat& wanted, AudioPull pull, void* user,
                                                   std::string& error) = 0;

    /// Decodes a sound file's bytes into mono float samples at `sampleRate`; nothing and
    /// `error` when the format is not understood. The default reads PCM WAV (8 or 16 bit,
    /// mono or stereo, any rate), which every platform can use.
    virtual std::optional<std::vector<float>> decodeClip(std::span<const std::uint8_t> fileBytes, int sampleRate,
                                                         std::string& error);

    /// Seconds on a steady clock; only differences mean anything.
    virtual double now() const = 0;

    /// Where the preference file and the analytics lines live.
    virtual Storage& storage() = 0;
    /// Storage names used when the command line gives none.
    virtual std::string defaultPreferenceName() const = 0;
    virtual std::string defaultAnalyticsName() const = 0;

    /// Starts a vibration: `pattern` names it ("success", "failure", "rigid", "soft") and
    /// `onOffMillis` spells it as alternating on and off durations. Returns at once; a
    /// platform without a motor ignores it.
    virtual void vibrate(std::string_view pattern, std::span<const int> onOffMillis) = 0;

    /// Calls `frame` once per display frame until it answers keepGoing = false. The desktop
    /// loops here and returns after the last frame, pacing between frames. A browser hands
    /// `frame` to its frame callback and may never return to the caller: the last frame must
    /// then finish the run's work itself (dump, save) before answering keepGoing = false.
    virtual void runFrames(FrameCallback frame) = 0;
};

/// The PCM WAV reader behind Backend::decodeClip's default, for code that has no platform.
std::optional<std::vector<float>> decodeWav(std::span<const std::uint8_t> fileBytes, int sampleRate,
                                            std::string& error);

/// The backend this build was configured with.
std::unique_ptr<Backend> makePlatformBackend();

}  // namespace qf
