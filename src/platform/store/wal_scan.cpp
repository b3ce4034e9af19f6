// A -wal's frames, checked as SQLite checks them when it opens the file: a
// frame counts while its salts match the header's and its running checksum
// holds; SQLite drops everything from the first frame that fails.
#include "platform/store/wal_scan.h"

#include <cstdint>
#include <cstring>

namespace engine::sqlite_files {

namespace {

std::uint32_t big_endian(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

struct wal_sum {
  std::uint32_t s0 = 0, s1 = 0;
  bool big = false;  // the words' byte order, named by the -wal's magic number
  void add(const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      std::uint32_t a, b;
      if (big) {
        a = big_endian(p + i);
        b = big_endian(p + i + 4);
      } else {
        std::memcpy(&a, p + i, 4);
        std::memcpy(&b, p + i + 4, 4);
      }
      s0 += a + s1;
      s1 += b + s0;
    }
  }
};


// Follows the frames of one -wal generation from its header's checksum.
struct wal_chain {
  long long end = 32;   // after the last frame whose checksum holds
  int commits = 0;      // commit frames among those
};
wal_chain follow(const unsigned char* p, long long size, long long page, std::uint32_t salt1,
                 std::uint32_t salt2, wal_sum sum) {
  wal_chain c;
  const long long step = 24 + page;
  for (long long at = 32; at + step <= size; at += step) {
    const unsigned char* f = p + at;
    if (big_endian(f + 8) != salt1 || big_endian(f + 12) != salt2) break;  // older frames, or damage
    sum.add(f, 8);
    sum.add(f + 24, static_cast<std::size_t>(page));
    if (sum.s0 != big_endian(f + 16) || sum.s1 != big_endian(f + 20)) break;
    c.end = at + step;
    if (big_endian(f + 4) != 0) ++c.commits;
  }
  return c;
}

}  // namespace

wal_scan scan_wal(const std::string& text) {
  wal_scan r;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const long long size = static_cast<long long>(text.size());
  constexpr long long header = 32, frame_header = 24;
  if (size <= header + frame_header) return r;  // no frames: nothing to drop
  const std::uint32_t magic = big_endian(p);
  long long page = big_endian(p + 8);
  if (page == 1) page = 65536;
  if ((magic & 0xfffffffe) != 0x377f0682 || page < 512 || page > 65536 || (page & (page - 1)))
    return r;  // not a -wal SQLite would read at all
  wal_sum sum;
  sum.big = magic == 0x377f0683;
  sum.add(p, 24);
  const long long step = frame_header + page;
  if (sum.s0 != big_endian(p + 24) || sum.s1 != big_endian(p + 28)) {
    // SQLite ignores the whole -wal. A write torn by a crash leaves a header
    // that no frame follows; a header damaged later still has its frames:
    // rebuilt from the first frame's salts, their checksums hold.
    unsigned char rebuilt[24];
    std::memcpy(rebuilt, p, 16);
    std::memcpy(rebuilt + 16, p + header + 8, 8);
    wal_sum again;
    again.big = sum.big;
    again.add(rebuilt, 24);
    const wal_chain c = follow(p, size, page, big_endian(rebuilt + 16), big_endian(rebuilt + 20), again);
    if (c.commits == 0) return r;
    r.damaged = true;
    r.bad_at = 0;
    r.dropped_bytes = c.end;
    r.dropped_commits = c.commits;
    return r;
  }
  const std::uint32_t salt1 = big_endian(p + 16), salt2 = big_endian(p + 20);
  const wal_chain c = follow(p, size, page, salt1, salt2, sum);
  // Frames of this -wal after the first bad one: a commit among them was
  // acknowledged, so it is damage. A bad last frame alone is a write torn
  // by a crash before its commit returned.
  long long last_end = c.end;
  for (long long next = c.end + step; next + step <= size; next += step) {
    const unsigned char* f = p + next;
    if (big_endian(f + 8) != salt1 || big_endian(f + 12) != salt2) continue;
    last_end = next + step;
    if (big_endian(f + 4) != 0) ++r.dropped_commits;
  }
  r.damaged = r.dropped_commits > 0;
  if (r.damaged) {
    r.bad_at = c.end;
    r.dropped_bytes = last_end - c.end;
  }
  return r;
}

}  // namespace engine::sqlite_files
