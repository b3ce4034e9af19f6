// libFuzzer target: any bytes as a recording file. The parser must refuse
// damage with one line naming a byte, keep its memory within the bounds the
// bytes can justify, and what it accepts must read back the same when
// written again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  engine::recording r;
  std::string error;
  if (!engine::parse_recording(bytes, r, error)) {
    if (error.empty() || error.find('\n') != std::string::npos || error.rfind("byte ", 0) != 0)
      std::abort();
    return 0;
  }
  if (r.frames.size() > size) std::abort();  // every frame takes a byte at least
  // What was read writes back to a recording that reads the same.
  static const std::string path = "/tmp/recording_fuzz." + std::to_string(::getpid()) + ".rec";
  {
    engine::recording_writer w;
    if (!w.open(path, r.start, error)) return 0;
    for (const engine::recorded_frame& f : r.frames) w.frame(f.real_dt, f.input);
  }
  engine::recording again;
  if (!engine::read_recording(path, again, error)) std::abort();
  if (again.frames.size() != r.frames.size() || again.start.scene != r.start.scene ||
      again.start.files != r.start.files || again.start.store.size() != r.start.store.size())
    std::abort();
  for (std::size_t k = 0; k < r.frames.size(); ++k)
    if (again.frames[k].real_dt != r.frames[k].real_dt ||
        again.frames[k].input.keys_down != r.frames[k].input.keys_down)
      std::abort();
  std::remove(path.c_str());
  return 0;
}
