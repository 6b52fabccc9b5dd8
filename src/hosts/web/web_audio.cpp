#include "hosts/web/web_audio.hpp"

#include <emscripten/emscripten.h>

#include <vector>

namespace qf {
class WebAudioStream;
}

extern "C" EMSCRIPTEN_KEEPALIVE void qf_web_audio_fill(qf::WebAudioStream* stream, int frames);

// A script processor pulls on the page's main thread, between frames, so the pull never races
// the game. Browsers start a context suspended until the player touches the page; it is resumed
// on the first gesture, and suspended while the page is hidden (the game is paused then too).
// Making the context takes the browser a tenth of a second, so it is made once the first
// picture is up (or at a gesture before that), not before it. Returns 0 without Web Audio.
EM_JS(int, qf_audio_start, (int rate, int channels, int frames, float* buffer, void* stream), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var audio = {ctx: null, node: null, heard: false, peak: 0, pulls: 0};
    audio.make = function() {
        if (audio.ctx || audio.failed) return;
        try {
            audio.ctx = new Context({sampleRate: rate});
        } catch (e) {
            // The mixer runs at the rate asked for: a context at another one would change every pitch.
            audio.failed = true;
            console.warn('quillfen: no sound: ' + e.message);
            return;
        }
        var node = audio.node = audio.ctx.createScriptProcessor(frames, 0, channels);
        node.onaudioprocess = function(e) {
            var out = e.outputBuffer;
            var n = Math.min(out.length, frames);
            _qf_web_audio_fill(stream, n);
            var base = buffer >> 2, peak = audio.peak;
            for (var c = 0; c < channels; ++c) {
                var data = out.getChannelData(c);
                for (var i = 0; i < n; ++i) data[i] = HEAPF32[base + i * channels + c];
            }
            // How loud the game has been, for the page's tests: the first channel's highest sample.
            for (var j = 0; j < n; ++j) peak = Math.max(peak, Math.abs(HEAPF32[base + j * channels]));
            audio.peak = peak;
            audio.pulls++;
        };
        node.connect(audio.ctx.destination);
        if (audio.heard && !document.hidden) audio.ctx.resume();
    };
    audio.gesture = function() {
        audio.heard = true;
        audio.make();
        if (audio.ctx && audio.ctx.state === 'suspended' && !document.hidden) audio.ctx.resume();
    };
    audio.visibility = function() {
        if (!audio.ctx) return;
        if (document.hidden) audio.ctx.suspend();
        else if (audio.heard) audio.ctx.resume();
    };
    ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(t) {
        window.addEventListener(t, audio.gesture, {capture: true, passive: true});
    });
    document.addEventListener('visibilitychange', audio.visibility);
    Module['qfAudio'] = audio;
    Module['afterFirstFrame'] = (Module['afterFirstFrame'] || []).concat([audio.make]);
    return rate;
});

EM_JS(void, qf_audio_stop, (), {
    var audio = Module['qfAudio'];
    if (!audio) return;
    ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(t) {
        window.removeEventListener(t, audio.gesture, {capture: true});
    });
    document.removeEventListener('visibilitychange', audio.visibility);
    audio.failed = true;  // a make still waiting for the first frame makes nothing
    if (audio.ctx) {
        audio.node.onaudioprocess = null;
        audio.node.disconnect();
        audio.ctx.close();
    }
    delete Module['qfAudio'];
});

namespace qf {

class WebAudioStream final : public AudioStream {
public:
    WebAudioStream(const AudioFormat& format, AudioPull pull, void* user)
        : format_(format), pull_(pull), user_(user),
          buffer_(static_cast<std::size_t>(format.bufferFrames * format.channels)) {}
    ~WebAudioStream() override { qf_audio_stop(); }

    bool start() {
        const int rate = qf_audio_start(format_.sampleRate, format_.channels, format_.bufferFrames, buffer_.data(), this);
        if (rate <= 0) return false;
        format_.sampleRate = rate;
        return true;
    }

    const AudioFormat& format() const override { return format_; }
    // The pull runs on the main thread.
    void lock() override {}
    void unlock() override {}

    void fill(int frames) {
        AudioBlock block;
        block.data = buffer_.data();
        block.frames = frames;
        block.channels = format_.channels;
        block.format = SampleFormat::Float32;
        pull_(user_, block);
    }

private:
    AudioFormat format_;
    AudioPull pull_;
    void* user_;
    std::vector<float> buffer_;
};

std::unique_ptr<AudioStream> openWebAudio(const AudioFormat& wanted, AudioPull pull, void* user, std::string& error) {
    AudioFormat format = wanted;
    format.format = SampleFormat::Float32;
    // The script processor takes a power of two from 256 up; on the main thread anything under
    // about 20 ms breaks up whenever a frame runs long.
    int frames = 1024;
    while (frames < wanted.bufferFrames && frames < 16384) frames *= 2;
    format.bufferFrames = frames;
    auto stream = std::make_unique<WebAudioStream>(format, pull, user);
    if (!stream->start()) {
        error = "this browser has no Web Audio";
        return nullptr;
    }
    return stream;
}

}  // namespace qf

void qf_web_audio_fill(qf::WebAudioStream* stream, int frames) { stream->fill(frames); }
