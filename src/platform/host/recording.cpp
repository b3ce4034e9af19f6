/*
 * Writes a play session as compact bytes and reads it back. A recording is a start block (magic,
 * version, seed, scene, clock, store and files) followed by one record a frame until the bytes
 * end, with no frame count. recording_writer and recording_buffer share encode_start and
 * encode_frame, so the file and the memory form have the same layout. parse_recording reads that
 * layout through one reader, which remembers the first problem and turns later reads into zeros.
 * Writing and reading must keep the same field order, and both carry the last pointer position
 * from frame to frame.
 */
#include "platform/host/recording.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "platform/base/std_compat.h"
#include "platform/base/utf8_path.h"

namespace engine {

namespace {

constexpr char magic[] = "ALIFREC\n";
// Leaves out the terminating zero, so eight bytes open the file.
constexpr std::size_t magic_size = sizeof magic - 1;

// Bits of a frame's input, then what follows them.
enum : std::uint32_t {
  quit_bit = 1u << 0,
  focus_lost_bit = 1u << 1,
  focus_gained_bit = 1u << 2,
  down_bit = 1u << 3,
  up_bit = 1u << 4,
  held_bit = 1u << 5,
  back_bit = 1u << 6,
  moved_bit = 1u << 7,   // the pointer position follows (x, y as 32-bit floats)
  keys_bit = 1u << 8,    // the keys pressed, then those released, follow
  events_bit = 1u << 9,  // version 2: the console's loads and presses before the frame follow
  // All ten bits above. A new bit must widen this mask, or parse_recording refuses the frames that
  // use it.
  known_bits = (1u << 10) - 1,
};

// Limits that keep a damaged file from asking for absurd amounts of memory.
constexpr std::uint64_t max_text = 1u << 12;   // keys, scene and key names
constexpr std::uint64_t max_file = 1u << 26;   // a data folder file
constexpr std::uint64_t max_count = 1u << 20;  // store keys, files
constexpr std::uint64_t max_keys_a_frame = 1u << 10;
constexpr std::uint64_t max_dt_us = 3600ull * 1000000;  // an hour in one frame is damage
// A day of frames at 48 a second; more is a file made to exhaust memory.
constexpr std::size_t max_frames = 1u << 22;
constexpr std::uintmax_t max_bytes = 1u << 28;  // a whole file
// Canvas pixels; a pointer this far off any screen, or not a number, is damage.
constexpr float max_pointer = 1e7f;

// Low seven bits first, with the top bit set while more follow: 300 becomes 0xAC 0x02, and values
// below 128 take one byte.
void put_varint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
// Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
// become 0, 1, 2, 3.
void put_signed(std::string& out, std::int64_t v) {
  put_varint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}
void put_text(std::string& out, const std::string& s) {
  put_varint(out, s.size());
  out += s;
}
// Stores the exact bit pattern, low byte first whatever the machine's own byte order, so a float
// comes back unchanged.
void put_f32(std::string& out, float f) {
  const auto bits = compat::bit_cast<std::uint32_t>(f);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((bits >> (8 * k)) & 0xFF));
}

// Reads what put_* wrote. `end` says the bytes ran out (a cut file);
// `error` that they are wrong.
struct reader {
  explicit reader(const std::string& b) : bytes(b) {}
  // A reference, not a copy: the string must outlive the reader.
  const std::string& bytes;
  std::size_t at = 0;
  std::uint64_t version = 0;
  bool end = false;
  std::string error;

  bool ok() const { return !end && error.empty(); }
  // Keeps only the first problem; anything noticed afterwards is a consequence of it.
  void wrong(const std::string& what, std::size_t where) {
    if (ok()) error = "byte " + std::to_string(where) + ": " + what;
  }
  // Gives 0 once the reader has stopped, which lets callers read several fields in a row and check
  // ok() afterwards.
  std::uint8_t byte() {
    if (!ok()) return 0;
    if (at >= bytes.size()) {
      end = true;
      return 0;
    }
    return static_cast<std::uint8_t>(bytes[at++]);
  }
  // LEB128: seven bits a byte, low first; at most ten bytes for 64 bits.
  std::uint64_t varint() {
    const std::size_t from = at;
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      const std::uint8_t b = byte();
      if (!ok()) return 0;
      // The tenth byte has room for bit 63 alone. Refusing anything above 1 also refuses a
      // continuation bit there, which is what bounds the loop.
      if (shift == 63 && b > 1) {
        wrong("number too large", from);
        return 0;
      }
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
  }
  std::uint64_t bounded(std::uint64_t limit, const char* what) {
    const std::size_t from = at;
    const std::uint64_t v = varint();
    if (v > limit)
      wrong(std::string(what) + " " + std::to_string(v) + " is beyond " + std::to_string(limit),
            from);
    // A failed read gives 0, so a loop counting up to the result does not run.
    return ok() ? v : 0;
  }
  // Undoes put_signed: 3 halves to 1, and its odd bit makes a mask of all ones, which flips 1 into
  // -2.
  std::int64_t signed_varint() {
    const std::uint64_t v = varint();
    return static_cast<std::int64_t>((v >> 1) ^ (~(v & 1) + 1));
  }
  std::string text(std::uint64_t limit, const char* what) {
    const std::uint64_t n = bounded(limit, what);
    if (!ok()) return {};
    // Compares with what is left before anything is copied; written as a subtraction because at
    // never passes the size, while at + n could overflow. Too few bytes count as a cut file, not a
    // damaged one.
    if (bytes.size() - at < n) {
      end = true;
      return {};
    }
    std::string s = bytes.substr(at, n);
    at += n;
    return s;
  }
  float f32() {
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) bits |= static_cast<std::uint32_t>(byte()) << (8 * k);
    return compat::bit_cast<float>(bits);
  }
};

std::string encode_start(const recording_start& s) {
  std::string out(magic, magic_size);
  put_varint(out, recording_version);
  put_varint(out, s.seed);
  put_text(out, s.scene);
  put_signed(out, s.wall_seconds);
  put_varint(out, s.shuffle);
  put_varint(out, s.console ? 1 : 0);  // flags
  put_varint(out, s.store.size());
  for (const auto& [key, v] : s.store) {
    put_text(out, key);
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
      out.push_back(0);
      put_signed(out, *i);
    } else {
      out.push_back(1);
      put_f32(out, std::get<float>(v));
    }
  }
  put_varint(out, s.files.size());
  for (const auto& [name, content] : s.files) {
    put_text(out, name);
    put_text(out, content);
  }
  return out;
}

void read_start(reader& r, recording_start& s, std::size_t& scene_at) {
  if (r.bytes.compare(0, magic_size, magic) != 0) {
    // A file that stops inside the magic, even an empty one, is reported as cut; any other
    // mismatch is a foreign file.
    if (r.bytes.size() < magic_size && std::string_view(magic).starts_with(r.bytes))
      r.end = true;
    else
      r.wrong("not a recording of this game", 0);
    return;
  }
  r.at = magic_size;
  const std::size_t version_at = r.at;
  const std::uint64_t version = r.varint();
  r.version = version;
  if (r.ok() && (version == 0 || version > recording_version))
    r.wrong("recording version " + std::to_string(version) + " (this game reads up to " +
                std::to_string(recording_version) + ")",
            version_at);
  s.seed = r.varint();
  // Offset of the scene's length prefix, not of its first letter; parse_recording hands it out as
  // scene_at.
  scene_at = r.at;
  s.scene = r.text(max_text, "scene name length");
  s.wall_seconds = r.signed_varint();
  s.shuffle = r.varint();
  // Version 1 has no flags field, so s.console keeps its default there.
  if (version >= 2) {
    const std::size_t flags_at = r.at;
    const std::uint64_t flags = r.varint();
    if (r.ok() && flags > 1) r.wrong("unknown start flags " + std::to_string(flags), flags_at);
    s.console = flags & 1;
  }
  const std::uint64_t keys = r.bounded(max_count, "store key count");
  for (std::uint64_t k = 0; k < keys && r.ok(); ++k) {
    std::string key = r.text(max_text, "store key length");
    const std::size_t type_at = r.at;
    const std::uint8_t type = r.byte();
    // A reader that has run out also lands here with type 0 and adds a blank entry;
    // parse_recording refuses such a start as a whole.
    if (type == 0)
      s.store.emplace_back(std::move(key), static_cast<std::int32_t>(r.signed_varint()));
    else if (type == 1)
      s.store.emplace_back(std::move(key), r.f32());
    else
      r.wrong("store value of unknown type " + std::to_string(type), type_at);
  }
  const std::uint64_t files = r.bounded(max_count, "file count");
  for (std::uint64_t k = 0; k < files && r.ok(); ++k) {
    std::string name = r.text(max_text, "file name length");
    std::string content = r.text(max_file, "file size");
    s.files.emplace_back(std::move(name), std::move(content));
  }
}

// Field order is bits, time, pointer, keys, events, as parse_recording expects. last_pointer is
// both read and updated, so frames must be encoded in the order they were played.
std::string encode_frame(double real_dt, const input_events& ev,
                         const std::vector<frame_event>& events, vec2& last_pointer) {
  std::uint32_t bits = 0;
  if (ev.quit) bits |= quit_bit;
  if (ev.focus_lost) bits |= focus_lost_bit;
  if (ev.focus_gained) bits |= focus_gained_bit;
  if (ev.pointer_down) bits |= down_bit;
  if (ev.pointer_up) bits |= up_bit;
  if (ev.pointer_held) bits |= held_bit;
  if (ev.back) bits |= back_bit;
  // Compares bits rather than values: -0.0 after 0.0 is written, and an unchanged NaN does not
  // count as movement.
  const bool moved =
      compat::bit_cast<std::uint64_t>(ev.pointer) != compat::bit_cast<std::uint64_t>(last_pointer);
  if (moved) bits |= moved_bit;
  if (!ev.keys_down.empty() || !ev.keys_up.empty()) bits |= keys_bit;
  if (!events.empty()) bits |= events_bit;
  std::string out;
  put_varint(out, bits);
  // Rounds again after multiplying, since the seconds value is rarely an exact fraction: 0.0166667
  // becomes 0.016667 and is stored as 16667.
  put_varint(out, static_cast<std::uint64_t>(std::llround(whole_microseconds(real_dt) * 1e6)));
  if (moved) {
    put_f32(out, ev.pointer.x);
    put_f32(out, ev.pointer.y);
    last_pointer = ev.pointer;
  }
  if (bits & keys_bit) {
    // Both lists are written even when one is empty, as a count of 0, because a single bit
    // announces the pair.
    for (const auto* keys : {&ev.keys_down, &ev.keys_up}) {
      put_varint(out, keys->size());
      for (const std::string& k : *keys) put_text(out, k);
    }
  }
  if (bits & events_bit) {
    put_varint(out, events.size());
    for (const frame_event& e : events) {
      out.push_back(static_cast<char>(e.what));
      put_text(out, e.name);
    }
  }
  return out;
}

void read_keys(reader& r, std::vector<std::string>& keys) {
  const std::uint64_t n = r.bounded(max_keys_a_frame, "keys in one frame");
  for (std::uint64_t k = 0; k < n && r.ok(); ++k)
    keys.push_back(r.text(max_text, "key name length"));
}

}  // namespace

double recording::seconds() const {
  double total = 0.0;
  for (const recorded_frame& f : frames) total += f.real_dt;
  return total;
}

// Returns n / 1e6 for a whole n, the same division parse_recording makes, so a game stepped by
// this value sees identical times on replay. The cap of an hour keeps the result within what the
// reader accepts, infinity included.
double whole_microseconds(double dt) {
  if (!(dt > 0.0)) return 0.0;  // also NaN
  return std::min(std::round(dt * 1e6), static_cast<double>(max_dt_us)) / 1e6;
}

recording_writer::~recording_writer() {
  if (file_) std::fclose(file_);
}

// Empties an existing file at that path and writes the start block at once, so a full disk can
// show up here and not only at a later frame.
bool recording_writer::open(const std::string& path, const recording_start& start,
                            std::string& error) {
  path_ = path;
  file_ = utf8_fopen(path, "wb");
  if (!file_) {
    error = "cannot write the recording " + path + ": " + std::strerror(errno);
    return false;
  }
  put(encode_start(start));
  if (!failed_.empty()) {
    error = failed_;
    return false;
  }
  return true;
}

void recording_writer::frame(double real_dt, const input_events& ev,
                             const std::vector<frame_event>& events) {
  // After a failed write nothing more is added, since a frame behind a half-written one could not
  // be read.
  if (!file_ || !failed_.empty()) return;
  put(encode_frame(real_dt, ev, events, last_pointer_));
}

recording_buffer::recording_buffer(const recording_start& start) : bytes_(encode_start(start)) {}

void recording_buffer::frame(double real_dt, const input_events& ev,
                             const std::vector<frame_event>& events) {
  bytes_ += encode_frame(real_dt, ev, events, last_pointer_);
}

void recording_writer::put(const std::string& bytes) {
  // One write and a flush a record: a kill loses at most the record being written.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0)
    failed_ = "recording " + path_ + " stopped: " + std::strerror(errno);
}

bool parse_recording(const std::string& bytes, recording& out, std::string& error) {
  out = recording{};
  reader r(bytes);
  read_start(r, out.start, out.scene_at);
  if (!r.ok()) {
    error =
        r.end ? "byte " + std::to_string(bytes.size()) + ": ends before its first frame" : r.error;
    return false;
  }
  // Starts at the origin and carries over: a frame without moved_bit repeats the position of the
  // frame before.
  vec2 pointer{};
  while (r.at < bytes.size()) {
    const std::size_t from = r.at;
    // Tested before each frame is read, so exactly 4194304 frames pass and any byte after them is
    // an error.
    if (out.frames.size() >= max_frames) {
      error =
          "byte " + std::to_string(from) + ": more than " + std::to_string(max_frames) + " frames";
      return false;
    }
    recorded_frame f;
    const std::uint64_t bits = r.varint();
    // In version 1 the events bit is taken out of the mask, so a frame that sets it is refused as
    // unknown.
    const std::uint64_t known =
        static_cast<std::uint64_t>(known_bits) &
        ~static_cast<std::uint64_t>(r.version >= 2 ? 0u : static_cast<std::uint32_t>(events_bit));
    if (r.ok() && (bits & ~known))
      r.wrong("frame " + std::to_string(out.frames.size() + 1) + " has unknown input bits", from);
    const std::uint64_t us = r.bounded(max_dt_us, "frame time in microseconds");
    f.real_dt = static_cast<double>(us) / 1e6;
    if (bits & moved_bit) {
      const std::size_t pointer_at = r.at;
      pointer.x = r.f32();
      pointer.y = r.f32();
      // Phrased as "not within" because comparisons with NaN are false; testing for "beyond" would
      // let NaN through.
      if (r.ok() && !(std::fabs(pointer.x) <= max_pointer && std::fabs(pointer.y) <= max_pointer))
        r.wrong("frame " + std::to_string(out.frames.size() + 1) +
                    " puts the pointer out of any screen",
                pointer_at);
    }
    f.input.pointer = pointer;
    if (bits & keys_bit) {
      read_keys(r, f.input.keys_down);
      read_keys(r, f.input.keys_up);
    }
    if (bits & events_bit) {
      const std::uint64_t n = r.bounded(max_keys_a_frame, "events before one frame");
      for (std::uint64_t k = 0; k < n && r.ok(); ++k) {
        const std::size_t kind_at = r.at;
        const std::uint8_t kind = r.byte();
        if (r.ok() && kind > 1) r.wrong("event of unknown kind " + std::to_string(kind), kind_at);
        std::string name = r.text(max_text, "event name length");
        f.events.push_back({static_cast<frame_event::kind>(kind), std::move(name)});
      }
    }
    // Damage refuses the whole recording, while a cut only drops the unfinished frame: the
    // complete ones stay, cut is set and the result is still true.
    if (!r.error.empty()) {
      error = r.error;
      return false;
    }
    if (r.end) {
      out.cut = true;
      break;
    }
    f.input.quit = bits & quit_bit;
    f.input.focus_lost = bits & focus_lost_bit;
    f.input.focus_gained = bits & focus_gained_bit;
    f.input.pointer_down = bits & down_bit;
    f.input.pointer_up = bits & up_bit;
    f.input.pointer_held = bits & held_bit;
    f.input.back = bits & back_bit;
    out.frames.push_back(std::move(f));
  }
  return true;
}

bool read_recording_bytes(const std::string& path, std::string& bytes, std::string& error) {
  std::ifstream in(utf8_path(path), std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(utf8_path(path), ec);
  // When the size cannot be determined the file is read without this limit.
  if (!ec && size > max_bytes) {
    error = path + ": byte " + std::to_string(max_bytes) + ": larger than any recording (" +
            std::to_string(size) + " bytes)";
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str();
  return true;
}

// Reads no further than the version and does not compare it with recording_version, so a number
// too new for parse_recording is still returned. 0 means no readable version, a value read_start
// refuses as well.
std::uint64_t declared_version(const std::string& bytes) {
  if (bytes.compare(0, magic_size, magic) != 0) return 0;
  reader r(bytes);
  r.at = magic_size;
  const std::uint64_t v = r.varint();
  return r.ok() ? v : 0;
}

bool read_recording(const std::string& path, recording& out, std::string& error) {
  std::string bytes;
  if (!read_recording_bytes(path, bytes, error)) return false;
  if (!parse_recording(bytes, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace engine
