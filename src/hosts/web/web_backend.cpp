// The browser as the platform: the page's canvas, Web Audio, local storage, vibration, and
// the browser's frame callback. The same build also runs headless under node (for replays
// and the cross-build determinism check), with real files and a plain loop.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "platform/backend/backend.hpp"
#include "platform/backend/file_storage.hpp"
#include "hosts/web/web_audio.hpp"
#include "hosts/web/web_display.hpp"
#include "hosts/web/web_storage.hpp"

// What the page shows of the run: frames drawn, and when the first one was (ms since the page
// started loading). Tests and the curious read these.
EM_JS(void, qf_count_frame, (), {
    if (!Module['frames']) {
        Module['firstFrameAt'] = performance.now();
        // What can wait for the first picture runs once it is up.
        (Module['afterFirstFrame'] || []).forEach(function(f) { setTimeout(f, 0); });
    }
    Module['frames'] = (Module['frames'] || 0) + 1;
});

// The game's clock stands still while the page is hidden, so play resumes where it paused
// instead of jumping by the time away.
EM_JS(void, qf_start_clock, (), {
    var clock = {away: 0, since: document.hidden ? performance.now() : -1};
    document.addEventListener('visibilitychange', function() {
        if (document.hidden && clock.since < 0) clock.since = performance.now();
        else if (!document.hidden && clock.since >= 0) { clock.away += performance.now() - clock.since; clock.since = -1; }
    });
    Module['gameClock'] = function() { return (clock.since >= 0 ? clock.since : performance.now()) - clock.away; };
});
EM_JS(double, qf_game_clock, (), { return Module['gameClock'](); });

EM_JS(int, qf_in_browser, (), { return typeof window === 'object' && typeof document === 'object' ? 1 : 0; });

// Patterns go to navigator.vibrate where there is one (not on every phone's browser).
EM_JS(void, qf_vibrate, (const int* millis, int count), {
    if (typeof navigator !== 'object' || typeof navigator.vibrate !== 'function') return;
    var pattern = [];
    for (var i = 0; i < count; ++i) pattern.push(HEAP32[(millis >> 2) + i]);
    try { navigator.vibrate(pattern); } catch (e) {}
});

// pagehide (the page is being left or frozen) and a hidden page get one frame out of turn, so
// the game saves before the browser may end it without another word.
extern "C" EMSCRIPTEN_KEEPALIVE void qf_web_page_leaving();
EM_JS(void, qf_watch_page_leaving, (), {
    window.addEventListener('pagehide', function() { _qf_web_page_leaving(); });
    document.addEventListener('visibilitychange', function() { if (document.hidden) _qf_web_page_leaving(); });
});

namespace qf {

namespace {

class WebBackend final : public Backend {
public:
    WebBackend() : browser_(qf_in_browser() != 0) {
        if (browser_) {
            storage_ = std::make_unique<BrowserStorage>();
            qf_start_clock();
        } else {
            storage_ = std::make_unique<FileStorage>();
        }
    }

    std::unique_ptr<Display> openDisplay(const DisplayDesc& desc, std::string& error) override {
        if (!browser_) {
            error = "no page to draw in outside a browser (run headless)";
            return nullptr;
        }
        return openWebDisplay(desc, error);
    }

    std::unique_ptr<AudioStream> openAudio(const AudioFormat& wanted, AudioPull pull, void* user,
                                           std::string& error) override {
        if (!browser_) {
            error = "no audio output outside a browser";
            return nullptr;
        }
        return openWebAudio(wanted, pull, user, error);
    }

    double now() const override { return (browser_ ? qf_game_clock() : emscripten_get_now()) / 1000.0; }

    Storage& storage() override { return *storage_; }
    std::string defaultPreferenceName() const override { return "preferences"; }
    std::string defaultAnalyticsName() const override { return "analytics"; }

    void vibrate(std::string_view, std::span<const int> onOffMillis) override {
        if (browser_) qf_vibrate(onOffMillis.data(), static_cast<int>(onOffMillis.size()));
    }

    void runFrames(FrameCallback frame) override {
        // Under node nothing waits on the main thread, so a plain loop is right (and fast).
        if (!browser_) {
            while (frame().keepGoing) {
            }
            return;
        }
        frame_ = std::move(frame);
        active = this;
        qf_watch_page_leaving();
        // The browser calls us once per display refresh; the caller's stack is kept alive,
        // as this never returns.
        emscripten_set_main_loop_arg(&WebBackend::tick, this, 0, 1);
    }

private:
    static void tick(void* self) { static_cast<WebBackend*>(self)->runOne(false); }

public:
    static void pageLeaving() {
        if (!active) return;
        requestWebSuspend();
        active->runOne(true);
    }

private:

    void runOne(bool outOfTurn) {
        const double t = now();
        // A frame-rate cap below the display's, or a wait the game asked for, skips refreshes.
        if (!outOfTurn && t < nextDue_) return;
        FrameResult r;
        try {
            r = frame_();
        } catch (const std::exception& e) {
            // Nothing above us would catch it: the browser called this frame.
            std::fprintf(stderr, "quillfen: %s\n", e.what());
            r.keepGoing = false;
        }
        qf_count_frame();
        // The callback is kept: it owns the run, and with it this backend.
        if (!r.keepGoing) {
            active = nullptr;
            emscripten_cancel_main_loop();
            return;
        }
        double interval = r.waitSeconds;
        // A little slack, so a 60 Hz cap on a 60 Hz display never skips a refresh for jitter.
        if (r.targetFrameRate > 0) interval += 1.0 / r.targetFrameRate - 0.004;
        nextDue_ = interval > 0 ? t + interval : 0;
    }

    // The browser's callbacks carry no pointer of ours: the page runs one backend.
    static inline WebBackend* active = nullptr;
    bool browser_;
    std::unique_ptr<Storage> storage_;
    FrameCallback frame_;
    double nextDue_ = 0;
};

}  // namespace

std::unique_ptr<Backend> makePlatformBackend() { return std::make_unique<WebBackend>(); }

}  // namespace qf

void qf_web_page_leaving() { qf::WebBackend::pageLeaving(); }
