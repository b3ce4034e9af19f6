// Our sound synthesis: a small JSON recipe (tones with pitch sweeps and
// envelopes, noise, and note tracks on a step grid for music loops) becomes
// mono 16-bit samples. No SDL here, so tests run it headless.
//
// Recipe:
//   {"gain": 0.8, "length": 4.0,
//    "tones":  [{"wave": "square", "start": 0, "length": 0.1, "from": 880, "to": 440,
//                "gain": 0.5, "attack": 0.002, "release": 0.05, "decay": 0.0, "duty": 0.5}],
//    "tracks": [{"wave": "triangle", "step": 0.125, "notes": "C4 - E4 . G4",
//                "gain": 0.3, "attack": 0.01, "release": 0.05}]}
// Waves: sine, square, triangle, saw, noise. In notes "." is a rest and "-"
// holds the note before. Without "length" the clip ends with its last sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

constexpr int synth_rate = 44100;
constexpr double synth_max_seconds = 60.0;

// Empty with `error` naming the JSON path and the problem when the recipe is bad.
std::vector<std::int16_t> synthesise(const std::string& recipe_json, std::string& error);
// The same, empty on any error.
std::vector<std::int16_t> synthesise(const std::string& recipe_json);

// A whole mono PCM WAV file, as SDL_RWFromConstMem can read it.
std::vector<std::uint8_t> wav_bytes(const std::vector<std::int16_t>& samples,
                                    int rate = synth_rate);

// Frequency of a note name such as "A4", "C#5", "Bb3"; 0 when it is not one.
double note_frequency(const std::string& name);

}  // namespace engine
