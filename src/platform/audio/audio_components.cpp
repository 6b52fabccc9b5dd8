/*
 * Connects scene sounds to the session's one mixer, which lives in AudioOutput among the world's
 * services. An AudioSource asks its Sound for samples, starts them through playSound and keeps the
 * returned voice id to stop or query them later. The functions here that start, stop or query
 * voices hold the device lock, since an open device may be mixing on another thread. With no
 * device, endFrame moves the voices on by frame time instead. A synthesised Sound is only parsed
 * at load; its samples are made by a later endFrame or the first clip() call, whichever comes
 * first.
 */
#include "platform/audio/audio_components.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/audio/audio_device.hpp"
#include "platform/data/data_path.hpp"
#include "platform/scene/services.hpp"
#include "platform/scene/world.hpp"

namespace qf {

namespace {

AudioOutput& output(World& world) { return world.services().get<AudioOutput>(); }

// Holds the audio thread off the mixer while a device is open.
struct MixerLock {
    // Empty when no device exists. A Lock can be neither copied nor moved, so it is built in
    // place.
    std::optional<AudioDevice::Lock> lock;
    explicit MixerLock(const AudioOutput& out) {
        if (const auto& d = out.device) lock.emplace(*d);
    }
};

}  // namespace

// ---- the mixer and its device --------------------------------------------------------

AudioOutput& audioOutput(World& world) { return output(world); }

AudioMixer& audioMixer(World& world) { return output(world).mixer; }

VoiceId playSound(World& world, const AudioClip& clip, float volume, float pitch) {
    MixerLock l(output(world));
    return output(world).mixer.play(clip, volume, pitch);
}

void stopSound(World& world, VoiceId voice) {
    MixerLock l(output(world));
    output(world).mixer.stop(voice);
}

bool isSoundPlaying(World& world, VoiceId voice) {
    MixerLock l(output(world));
    return output(world).mixer.isPlaying(voice);
}

float listenerVolume(World& world) {
    MixerLock l(output(world));
    return output(world).mixer.listenerVolume();
}

void setListenerVolume(World& world, float volume) {
    MixerLock l(output(world));
    output(world).mixer.setListenerVolume(volume);
}

bool openAudioDevice(AudioOutput& out, Backend& platform, std::string& error) {
    if (out.device) return true;
    // The device hands its own address to the stream, so it lives on the heap: moving the pointer
    // into `out` leaves that address valid. It is stored only once open, so a non-null
    // `out.device` means a successful open.
    auto device = std::make_unique<AudioDevice>(out.mixer);
    if (!device->open(platform, &error)) return false;
    out.device = std::move(device);
    return true;
}

void closeAudioDevice(World& world) { output(world).device.reset(); }

bool audioDeviceOpen(World& world) { return output(world).device != nullptr; }

void stepAudioWithoutDevice(World& world, float seconds) {
    AudioOutput& out = output(world);
    // Written as a negated comparison so that a NaN is turned away along with zero and negative
    // times. With no device nothing else pulls the mixer, so no lock is taken below.
    if (out.device || !(seconds > 0)) return;
    // Whole frames only, carrying the rest, so that many short steps add up exactly.
    out.pendingFrames += static_cast<double>(seconds) * kAudioSampleRate;
    // At 48000 frames a second, steps of 0.00001 s add 0.48 each: the first two advance nothing,
    // the third reaches 1.44, plays one frame and carries 0.44.
    auto frames = static_cast<int64_t>(out.pendingFrames);
    out.pendingFrames -= static_cast<double>(frames);
    // Nothing is heard here, so the voices only move on.
    while (frames > 0) {
        // advance() takes an int, so a very long step is fed to it in pieces that fit.
        const int n = static_cast<int>(std::min<int64_t>(frames, 1 << 30));
        out.mixer.advance(n);
        frames -= n;
    }
}

void AudioSystem::endFrame(World& world) {
    std::vector<Handle<Sound>>& unrendered = output(world).unrendered;
    // Not at the very first frames: they are what the player waits for.
    while (world.time().frameCount > 1 && !unrendered.empty()) {
        const Sound* sound = unrendered.back().get();
        unrendered.pop_back();
        // A dead handle does not use up the frame's one render; the loop goes on to the next.
        if (!sound) continue;  // its scene's assets were let go first
        sound->render();
        break;
    }
    stepAudioWithoutDevice(world, world.time().unscaledDeltaTime);
}

AudioSystem& audioSystem(World& world) { return output(world).system; }

void setSoundFolder(World& world, std::filesystem::path folder) { output(world).soundFolder = std::move(folder); }

const std::filesystem::path& soundFolder(World& world) { return output(world).soundFolder; }

// ---- Sound -----------------------------------------------------------------------------

void Sound::describe(Fields<Sound>& f) {
    f.set("file", &Sound::file);
    f.set("synth", &Sound::synth);
}

void Sound::whenLoaded(World& world) {
    // The loader names the asset file only for field errors; these come after the fields.
    const std::string where = (Asset::file().empty() ? std::string("sound") : Asset::file()) + ": ";
    // Equal when both are set or neither is, so one test rejects both mistakes.
    if (file.empty() == synth.empty())
        throw DataError(where +
                        "a sound needs exactly one of \"file\" (a WAV file) and \"synth\" (a tone description)");
    if (!synth.empty()) {
        std::string error;
        auto sound = parseSynthSound(synth, &error);
        if (!sound) throw DataError(where + "fields.synth: " + error);
        clip_.reset();
        toRender_ = std::move(sound);
        // In load order, first loaded first rendered.
        std::vector<Handle<Sound>>& unrendered = output(world).unrendered;
        unrendered.insert(unrendered.begin(), Handle<Sound>(this));
        return;
    }
    std::filesystem::path path;
    try {
        path = dataFilePath(soundFolder(world), file);
    } catch (const DataError& e) {
        throw DataError(where + "fields.file: " + e.what());
    }
    std::string error;
    auto loaded = AudioClip::loadWav(path.string(), &error, output(world).decoder);
    if (!loaded) throw DataError(where + "fields.file: " + error);
    clip_ = std::move(*loaded);
}

const AudioClip* Sound::clip() const {
    // Dropping the description after rendering makes this happen once; later calls return the same
    // samples. The pointer leads into clip_, so it must not be kept across another whenLoaded(),
    // which replaces or clears them.
    if (toRender_) {
        clip_ = AudioClip::synthesize(*toRender_);
        toRender_.reset();
    }
    return clip_ ? &*clip_ : nullptr;
}

// ---- AudioSource -----------------------------------------------------------------------

void AudioSource::describe(Fields<AudioSource>& f) {
    f.set("clip", &AudioSource::clip);
    f.set("volume", &AudioSource::volume).atLeast(0);
    f.set("pitch", &AudioSource::pitch).positive();
    f.set("playOnStart", &AudioSource::playOnStart);
    f.state("plays", &AudioSource::plays_);
    f.operation("Play", static_cast<void (AudioSource::*)()>(&AudioSource::play));
    f.operation("Stop", &AudioSource::stop);
}

void AudioSource::play() {
    if (const Sound* s = clip.get())
        play(*s);
    else
        stop();
}

void AudioSource::play(const Sound& sound) {
    stop();
    ++plays_;
    // voice_ stays 0, as stop() left it, when there are no samples, and becomes 0 when the mixer
    // refuses the clip or pitch. The start is counted in either case.
    if (const AudioClip* c = sound.clip()) voice_ = playSound(world(), *c, volume, pitch);
}

void AudioSource::stop() {
    // The voice may have ended or been replaced by now. Its id then matches no voice, so the mixer
    // does nothing.
    if (voice_ != 0) stopSound(world(), voice_);
    voice_ = 0;
}

// voice_ keeps its id after a sound runs out, so the mixer has to be asked too.
bool AudioSource::isPlaying() const { return voice_ != 0 && isSoundPlaying(world(), voice_); }

void AudioSource::beforeFirstFrame() {
    if (playOnStart) play();
}

void AudioSource::whenDisabled() { stop(); }

void registerAudioTypes() {
    registerType<Sound>("Sound");
    registerType<AudioSource>("AudioSource");
}

}  // namespace qf
