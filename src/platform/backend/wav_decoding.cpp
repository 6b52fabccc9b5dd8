// PCM WAV reading for every platform: the formats our sound files use, without a library.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/backend/backend.hpp"

namespace qf {

namespace {

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

struct PcmFormat {
    int channels = 0;
    int rate = 0;
    int bits = 0;
};

// One source frame mixed down to mono, in -1..1.
float monoFrame(const std::uint8_t* frame, const PcmFormat& f) {
    float sum = 0;
    for (int c = 0; c < f.channels; ++c) {
        if (f.bits == 8)
            sum += (float(frame[c]) - 128.0f) / 128.0f;  // 8-bit WAV is unsigned
        else
            sum += float(std::int16_t(le16(frame + 2 * c))) / 32768.0f;
    }
    return sum / float(f.channels);
}

}  // namespace

std::optional<std::vector<float>> Backend::decodeClip(std::span<const std::uint8_t> bytes, int sampleRate,
                                                      std::string& error) {
    return decodeWav(bytes, sampleRate, error);
}

std::optional<std::vector<float>> decodeWav(std::span<const std::uint8_t> bytes, int sampleRate, std::string& error) {
    auto fail = [&](const char* what) -> std::optional<std::vector<float>> {
        error = what;
        return std::nullopt;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAV file (no RIFF/WAVE header)");

    // Chunks may come in any order and unknown ones (lists, cue points) are skipped.
    PcmFormat format;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::size_t size = le32(chunk + 4);
        const std::size_t body = at + 8;
        // A data chunk cut short by a truncated file still plays what is there.
        const std::size_t available = std::min(size, bytes.size() - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16) return fail("the format chunk is too short");
            const std::uint8_t* f = bytes.data() + body;
            const std::uint16_t tag = le16(f);
            // Extensible format: the sub-format's first two bytes carry the real tag.
            const bool pcm = tag == 1 || (tag == 0xFFFE && available >= 26 && le16(f + 24) == 1);
            if (!pcm) return fail("only uncompressed PCM WAV is supported");
            format.channels = le16(f + 2);
            format.rate = int(le32(f + 4));
            format.bits = le16(f + 14);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = bytes.subspan(body, available);
            haveData = true;
        }
        at = body + size + (size & 1);  // chunks are padded to an even size
    }
    if (format.channels == 0) return fail("no format chunk");
    if (!haveData) return fail("no data chunk");
    if (format.bits != 8 && format.bits != 16) return fail("only 8-bit and 16-bit samples are supported");
    if (format.channels < 1 || format.channels > 2) return fail("only mono and stereo are supported");
    if (format.rate < 1000 || format.rate > 384000) return fail("the sample rate is out of range");
    if (sampleRate <= 0) return fail("no target sample rate");

    const std::size_t frameBytes = std::size_t(format.channels) * std::size_t(format.bits / 8);
    const std::size_t frames = data.size() / frameBytes;
    std::vector<float> mono(frames);
    for (std::size_t i = 0; i < frames; ++i) mono[i] = monoFrame(data.data() + i * frameBytes, format);
    if (format.rate == sampleRate || frames == 0) return mono;

    // Linear interpolation between source frames: plenty for short effects.
    const double step = double(format.rate) / double(sampleRate);
    const auto outFrames = static_cast<std::size_t>(std::llround(double(frames) / step));
    std::vector<float> out(outFrames);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double position = double(i) * step;
        const auto left = static_cast<std::size_t>(position);
        const std::size_t right = std::min(left + 1, frames - 1);
        const auto t = float(position - double(left));
        out[i] = mono[std::min(left, frames - 1)] * (1 - t) + mono[right] * t;
    }
    return out;
}

}  // namespace qf
