/*
 * Turns a JSON sound recipe into signed 16-bit mono samples, and wraps such samples as a WAV file
 * in memory. Tones and then tracks are added into one growing mix of doubles, which is cut or
 * padded to the asked length, scaled by the gain and rounded to integers at the very end. One
 * noise generator runs through the whole recipe, so the order in which sounds are rendered affects
 * what noise voices sound like. Readers throw on the first bad value; synthesise catches that and
 * hands back its text with an empty clip.
 */
#include "platform/present/synth.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

namespace engine {
namespace {

using json = nlohmann::json;

enum class wave { sine, square, triangle, saw, noise };

// Thrown by the recipe readers with a message that starts at the offending JSON path; synthesise
// catches it, so it does not reach callers.
struct bad_recipe {
  std::string what;
};

struct voice {
  wave form = wave::sine;
  double gain = 0.5;
  double attack = 0.005;
  double release = 0.02;
  double decay = 0.0;  // exponential fall time constant; 0 for none
  // The part of each cycle a square wave stays high; other waves ignore it.
  double duty = 0.5;
};

// A missing key yields the fallback without a range check; a key that is present must be a number
// within lo..hi, both ends included.
double number(const json& obj, const char* key, double fallback, const std::string& path, double lo,
              double hi) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_number()) throw bad_recipe{path + "/" + key + ": expected a number"};
  double v = it->get<double>();
  // Written as a negation so that a NaN, which fails both comparisons, is refused too.
  if (!(v >= lo && v <= hi)) {
    std::ostringstream s;
    s << path << "/" << key << ": " << v << " is outside " << lo << ".." << hi;
    throw bad_recipe{s.str()};
  }
  return v;
}

voice read_voice(const json& obj, const std::string& path) {
  voice v;
  if (auto it = obj.find("wave"); it != obj.end()) {
    static const std::pair<const char*, wave> names[] = {{"sine", wave::sine},
                                                         {"square", wave::square},
                                                         {"triangle", wave::triangle},
                                                         {"saw", wave::saw},
                                                         {"noise", wave::noise}};
    std::string name = it->is_string() ? it->get<std::string>() : "";
    auto found = std::find_if(std::begin(names), std::end(names),
                              [&](const auto& n) { return name == n.first; });
    if (found == std::end(names))
      throw bad_recipe{path + "/wave: unknown wave " + it->dump() +
                       " (sine, square, triangle, saw, noise)"};
    v.form = found->second;
  }
  v.gain = number(obj, "gain", v.gain, path, 0.0, 4.0);
  v.attack = number(obj, "attack", v.attack, path, 0.0, 10.0);
  v.release = number(obj, "release", v.release, path, 0.0, 10.0);
  v.decay = number(obj, "decay", v.decay, path, 0.0, 60.0);
  v.duty = number(obj, "duty", v.duty, path, 0.01, 0.99);
  return v;
}

// Deterministic white noise, so a recipe always gives the same clip.
struct noise_source {
  // Must not be zero: shifts and xors leave zero at zero, and the noise would be a constant -1.
  std::uint32_t state = 0x2545F491u;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Maps the 32-bit state onto about -1..1: the largest, 4294967295, gives 2 - 1 = 1.
    return static_cast<double>(state) / 2147483647.5 - 1.0;
  }
};

// Phase counts cycles, not radians, and must lie in 0..1. The triangle, for instance, runs from -1
// at phase 0 through 0 at 0.25 to 1 at 0.5, then back down.
double oscillate(wave form, double phase, double duty, noise_source& noise) {
  switch (form) {
    case wave::sine:
      return std::sin(2.0 * std::numbers::pi * phase);
    case wave::square:
      return phase < duty ? 1.0 : -1.0;
    case wave::triangle:
      return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    case wave::saw:
      return 2.0 * phase - 1.0;
    case wave::noise:
      return noise.next();
  }
  return 0.0;
}

// Adds one sound of `length` seconds starting at `start`, its pitch gliding
// from `from` to `to`, into the mix.
void render(std::vector<double>& mix, const voice& v, double start, double length, double from,
            double to, noise_source& noise) {
  const auto first = static_cast<std::size_t>(std::llround(start * synth_rate));
  const auto count = static_cast<std::size_t>(std::llround(length * synth_rate));
  // The mix only grows here, so a sound may start inside, or well beyond, what earlier ones
  // filled; any gap is silence.
  if (first + count > mix.size()) mix.resize(first + count, 0.0);
  const double attack = std::min(v.attack, length);
  // Release gets only what attack leaves, so the two ramps cannot overlap: with length 0.1, attack
  // 0.08 and release 0.05, release shrinks to 0.02.
  const double release = std::min(v.release, length - attack);
  double phase = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / synth_rate;
    double env = 1.0;
    if (attack > 0.0 && t < attack) env = t / attack;
    if (release > 0.0 && t > length - release) env = std::min(env, (length - t) / release);
    if (v.decay > 0.0) env *= std::exp(-t / v.decay);
    const double freq = from + (to - from) * (t / length);
    mix[first + i] += v.gain * env * oscillate(v.form, phase, v.duty, noise);
    // Phase is accumulated step by step, so a gliding pitch changes the speed of the wave without
    // a jump in it. Dropping whole cycles then keeps it in the range oscillate needs.
    phase += freq / synth_rate;
    phase -= std::floor(phase);
  }
}

void check_end(double end, const std::string& path) {
  if (end > synth_max_seconds)
    throw bad_recipe{path + ": the clip would be longer than " +
                     std::to_string(static_cast<int>(synth_max_seconds)) + " s"};
}

void add_tones(std::vector<double>& mix, const json& tones, noise_source& noise) {
  if (!tones.is_array()) throw bad_recipe{"/tones: expected an array"};
  for (std::size_t i = 0; i < tones.size(); ++i) {
    const std::string path = "/tones/" + std::to_string(i);
    const json& t = tones[i];
    if (!t.is_object()) throw bad_recipe{path + ": expected an object"};
    voice v = read_voice(t, path);
    double start = number(t, "start", 0.0, path, 0.0, synth_max_seconds);
    double length = number(t, "length", 0.1, path, 0.001, synth_max_seconds);
    double from = number(t, "from", 440.0, path, 1.0, 20000.0);
    double to = number(t, "to", from, path, 1.0, 20000.0);
    // Start and length may each be as long as the limit, so their sum needs its own check, made
    // before render enlarges the mix.
    check_end(start + length, path);
    render(mix, v, start, length, from, to, noise);
  }
}

void add_tracks(std::vector<double>& mix, const json& tracks, noise_source& noise) {
  if (!tracks.is_array()) throw bad_recipe{"/tracks: expected an array"};
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const std::string path = "/tracks/" + std::to_string(i);
    const json& t = tracks[i];
    if (!t.is_object()) throw bad_recipe{path + ": expected an object"};
    voice v = read_voice(t, path);
    double step = number(t, "step", 0.25, path, 0.01, 10.0);
    double offset = number(t, "start", 0.0, path, 0.0, synth_max_seconds);
    auto notes = t.find("notes");
    if (notes == t.end() || !notes->is_string())
      throw bad_recipe{path + "/notes: expected a text of notes"};
    std::istringstream words(notes->get<std::string>());
    // With step 0.25, "A4 - . C5" becomes A4 for two steps, a rest for one and C5 for one: A4
    // sounds from 0 to 0.5 s and C5 from 0.75 to 1 s. A dash after a rest lengthens the rest.
    std::vector<std::pair<double, int>> held;  // frequency (0 rest) and steps it lasts
    std::string word;
    while (words >> word) {
      if (word == "-") {
        if (held.empty()) throw bad_recipe{path + "/notes: \"-\" holds nothing"};
        ++held.back().second;
        continue;
      }
      double f = word == "." ? 0.0 : note_frequency(word);
      if (word != "." && f == 0.0)
        throw bad_recipe{path + "/notes: \"" + word + "\" is not a note"};
      held.emplace_back(f, 1);
    }
    double at = offset;
    for (auto [f, steps] : held) {
      check_end(at + steps * step, path);
      // A held note is rendered in one call, so its attack and release happen once rather than at
      // every step.
      if (f > 0.0) render(mix, v, at, steps * step, f, f, noise);
      at += steps * step;
    }
    // A trailing rest still belongs to the loop.
    auto end = static_cast<std::size_t>(std::llround(at * synth_rate));
    if (end > mix.size()) mix.resize(end, 0.0);
  }
}

}  // namespace

// Accepts a capital letter A to G, an optional # or b, and one octave digit 0 to 8; anything else
// gives 0.0, which add_tracks reports as a bad note.
double note_frequency(const std::string& name) {
  static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 0.0;
  int semi = semis[name[0] - 'A'];
  std::size_t at = 1;
  if (name[at] == '#')
    ++semi, ++at;
  else if (name[at] == 'b')
    --semi, ++at;
  // The length is tested first, so "A#", which has no octave, is refused before its missing digit
  // is read.
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return 0.0;
  // Octaves start at C: A4 is 12 * 5 + 9 = 69, hence 440 Hz. Accidentals may cross an octave, as
  // Cb4 gives 59, the same as B3.
  int midi = 12 * (name[at] - '0' + 1) + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<std::int16_t> synthesise(const std::string& recipe_json, std::string& error) {
  // The last argument turns parse exceptions off; broken text comes back as a discarded value
  // instead.
  json recipe = json::parse(recipe_json, nullptr, false);
  if (recipe.is_discarded() || !recipe.is_object()) {
    error = "not a JSON object";
    return {};
  }
  try {
    for (auto& [key, _] : recipe.items())
      if (key != "gain" && key != "length" && key != "tones" && key != "tracks")
        throw bad_recipe{"/" + key + ": unknown key (gain, length, tones, tracks)"};
    std::vector<double> mix;
    noise_source noise;
    if (recipe.contains("tones")) add_tones(mix, recipe["tones"], noise);
    if (recipe.contains("tracks")) add_tracks(mix, recipe["tracks"], noise);
    if (recipe.contains("length")) {
      double length = number(recipe, "length", 0.0, "", 0.001, synth_max_seconds);
      // Done after all sounds are mixed, so it can cut off their tails as well as pad with
      // silence.
      mix.resize(static_cast<std::size_t>(std::llround(length * synth_rate)), 0.0);
    }
    if (mix.empty()) throw bad_recipe{"/: the recipe makes no sound (no tones or tracks)"};
    const double gain = number(recipe, "gain", 0.8, "", 0.0, 4.0);
    std::vector<std::int16_t> out(mix.size());
    std::transform(mix.begin(), mix.end(), out.begin(), [gain](double s) {
      // Clamping comes before the conversion, so a loud sum flattens instead of overflowing: 1.5
      // at gain 0.8 is 1.2, held to 1.0 and stored as 32767.
      return static_cast<std::int16_t>(std::lround(std::clamp(s * gain, -1.0, 1.0) * 32767.0));
    });
    return out;
  } catch (const bad_recipe& bad) {
    error = bad.what;
    return {};
  }
}

std::vector<std::int16_t> synthesise(const std::string& recipe_json) {
  std::string ignored;
  return synthesise(recipe_json, ignored);
}

std::vector<std::uint8_t> wav_bytes(const std::vector<std::int16_t>& samples, int rate) {
  const auto data = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data);  // also keeps GCC 12's -O2 stringop-overflow false positive away
  auto put = [&out](std::uint32_t v, int bytes) {
    // Lowest byte first, as WAV requires, whatever the byte order of the machine.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto tag = [&out](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  tag("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 100 samples make 200 bytes of data, a size of
  // 236 and 244 bytes in all.
  put(36 + data, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(static_cast<std::uint32_t>(rate), 4);
  // Bytes per second, then bytes per sample frame and bits per sample; all three follow from
  // 16-bit mono and must change together.
  put(static_cast<std::uint32_t>(rate) * 2, 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(data, 4);
  for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
  return out;
}

}  // namespace engine
