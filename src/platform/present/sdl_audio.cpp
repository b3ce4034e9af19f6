// The SDL2_mixer audio device: one music stream and 16 effect channels; clips
// are synthesised at start from the recipes in assets/sounds, or read from
// the spoken clips in assets/voices (OGG Vorbis, made at build time).
#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/base/utf8_path.h"
#include "platform/present/art.h"
#include "platform/present/null_presenter.h"
#include "platform/present/sdl_libraries.h"
#include "platform/present/sdl_presenter.h"
#include "platform/present/stderr_capture.h"
#include "platform/present/synth.h"

namespace engine {
namespace {

constexpr int effect_channels = 16;
constexpr int voice_channel = 0;  // reserved: an effect never takes it

struct clip {
  std::vector<std::uint8_t> wav;  // kept alive: the music streams from it
  Mix_Chunk* chunk = nullptr;
  Mix_Music* music = nullptr;
};

class sdl_audio final : public audio_device {
 public:
  sdl_audio(const std::string& assets_dir, log_fn log, log_fn library_log, bool clips_later)
      : log_(std::move(log)),
        sounds_dir_(assets_dir + "/sounds"),
        voices_dir_(assets_dir + "/voices") {
    // The audio library may write its own lines while it looks for a device;
    // they go to the log file only, and the player sees our one line.
    stderr_capture chatter;
    const std::string problem = open();
    for (const std::string& line : chatter.finish())
      if (library_log) library_log("audio library: " + line);
    if (!problem.empty()) say("audio: no audio device (" + problem + "); running silent");
    if (!open_) return;
    if (clips_later)
      pending_ = clip_names();
    else
      for (const std::string& name : clip_names()) load(name);
  }

  // Empty when the device is open; else why not. Says nothing itself: it
  // runs while standard error is captured.
  std::string open() {
    std::string why;
    mix_ = mixer_lib(&why);
    if (!mix_) return why;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();
    if (mix_->Mix_OpenAudio(synth_rate, AUDIO_S16SYS, 2, 1024) != 0) {
      std::string why = Mix_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return why;
    }
    open_ = true;
    mix_->Mix_AllocateChannels(effect_channels);
    mix_->Mix_ReserveChannels(1);
    return "";
  }

  ~sdl_audio() override {
    if (!open_) return;
    mix_->Mix_HaltMusic();
    mix_->Mix_HaltChannel(-1);
    for (auto& [_, c] : clips_) {
      if (c.music) mix_->Mix_FreeMusic(c.music);
      if (c.chunk) mix_->Mix_FreeChunk(c.chunk);
    }
    mix_->Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(0) == 0) SDL_Quit();  // the last SDL user frees SDL's own state too
  }

  void play_music(const std::string& name) override {
    clip* c = find(name);
    if (!c) return;
    if (!c->music) {
      c->music = mix_->Mix_LoadMUS_RW(
          SDL_RWFromConstMem(c->wav.data(), static_cast<int>(c->wav.size())), 1);
      if (!c->music) return say_once(name, std::string("cannot stream: ") + Mix_GetError());
    }
    mix_->Mix_PlayMusic(c->music, -1);
    if (paused_) mix_->Mix_PauseMusic();
  }

  void stop_music() override {
    if (open_) mix_->Mix_HaltMusic();
  }

  void play_effect(const std::string& name) override {
    clip* c = chunk_of(name);
    if (!c) return;
    mix_->Mix_PlayChannel(-1, c->chunk, 0);  // -1: first free channel, so effects overlap
  }

  void play_voice(const std::string& name) override {
    clip* c = chunk_of(name);
    if (!c) return;
    mix_->Mix_PlayChannel(voice_channel, c->chunk, 0);  // a new name cuts the last one short
    ducked_ = true;
    apply_levels();
  }

  void set_volume(float music, float effects) override {
    music_ = std::clamp(music, 0.0f, 1.0f);
    effects_ = std::clamp(effects, 0.0f, 1.0f);
    apply_levels();
  }

  void update() override {
    // One clip a frame while some are still to be made (a clip asked for
    // before its turn is made when asked).
    while (!pending_.empty()) {
      const std::string name = std::move(pending_.back());
      pending_.pop_back();
      if (clips_.count(name) || warned_.count(name)) continue;
      load(name);
      break;
    }
    if (ducked_ && open_ && !mix_->Mix_Playing(voice_channel)) {
      ducked_ = false;
      apply_levels();
    }
  }

  levels_now levels() const override {
    if (!open_) return {};
    auto read = [](int v) { return static_cast<float>(v) / MIX_MAX_VOLUME; };
    return {read(mix_->Mix_VolumeMusic(-1)), read(mix_->Mix_Volume(voice_channel + 1, -1)),
            read(mix_->Mix_Volume(voice_channel, -1))};
  }

  void pause_all(bool paused) override {
    paused_ = paused;
    if (!open_) return;
    if (paused) {
      mix_->Mix_Pause(-1);
      mix_->Mix_PauseMusic();
    } else {
      mix_->Mix_Resume(-1);
      mix_->Mix_ResumeMusic();
    }
  }

 private:
  void say(const std::string& line) {
    if (log_)
      log_(line);
    else
      std::cerr << line << '\n';
  }
  void say_once(const std::string& name, const std::string& what) {
    if (warned_.emplace(name, true).second) say("audio: clip \"" + name + "\": " + what);
  }

  // The clip ready to play once, or null (unknown, undecodable, or paused).
  clip* chunk_of(const std::string& name) {
    clip* c = find(name);
    if (!c || paused_) return nullptr;
    if (!c->chunk) {
      c->chunk = mix_->Mix_LoadWAV_RW(
          SDL_RWFromConstMem(c->wav.data(), static_cast<int>(c->wav.size())), 1);
      if (!c->chunk) {
        say_once(name, std::string("cannot load: ") + Mix_GetError());
        return nullptr;
      }
    }
    return c;
  }

  // The settings' volumes, with the dip while a name plays; the name itself
  // keeps the effects volume.
  void apply_levels() {
    if (!open_) return;
    auto level = [](float v) { return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f); };
    const float dip = ducked_ ? voice_duck : 1.0f;
    mix_->Mix_VolumeMusic(level(music_ * dip));
    mix_->Mix_Volume(-1, level(effects_ * dip));
    mix_->Mix_Volume(voice_channel, level(effects_));
  }

  // A clip not synthesised yet is made on first use (on Android the asset
  // folder cannot be listed, so nothing is preloaded there).
  clip* find(const std::string& name) {
    if (!open_) return nullptr;
    auto it = clips_.find(name);
    if (it == clips_.end()) {
      if (warned_.count(name) || !load(name)) return nullptr;
      it = clips_.find(name);
    }
    return &it->second;
  }

  bool load(const std::string& name) {
    if (!asset_name(name)) {
      say_once(name, "not a clip name (letters, digits, '_' and '-' only)");
      return false;
    }
    const std::string path = sounds_dir_ + "/" + name + ".json";
    std::string text;
    if (!read_asset(path, text)) {
      // A spoken clip is kept as its file's bytes: the mixer decodes OGG itself.
      const std::string spoken = voices_dir_ + "/" + name + ".ogg";
      if (!read_asset(spoken, text)) {
        say_once(name, "no recipe " + path + " nor spoken clip " + spoken);
        return false;
      }
      clips_[name].wav.assign(text.begin(), text.end());
      return true;
    }
    std::string error;
    auto samples = synthesise(text, error);
    if (samples.empty()) {
      say_once(name, path + ": " + error);
      return false;
    }
    clips_[name].wav = wav_bytes(samples);
    return true;
  }

  // Every recipe in the sounds folder.
  std::vector<std::string> clip_names() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& file : std::filesystem::directory_iterator(utf8_path(sounds_dir_), ec))
      if (file.path().extension() == ".json") names.push_back(utf8_text(file.path().stem()));
    return names;
  }

  log_fn log_;
  std::string sounds_dir_;
  std::string voices_dir_;
  const mixer_library* mix_ = nullptr;  // set while opening; used only once open_
  bool open_ = false;
  bool paused_ = false;
  bool ducked_ = false;  // a name is playing
  float music_ = 1, effects_ = 1;
  std::map<std::string, clip> clips_;
  std::map<std::string, bool> warned_;
  std::vector<std::string> pending_;  // to be made by update(), last first
};

}  // namespace

std::unique_ptr<audio_device> make_sdl_audio(std::string assets_dir, bool mute, log_fn log,
                                             log_fn library_log, bool clips_later) {
  if (mute) return make_null_audio();
  return std::make_unique<sdl_audio>(assets_dir, std::move(log), std::move(library_log),
                                     clips_later);
}

}  // namespace engine
