// A -wal's frames, checked as SQLite checks them when it opens the file: a
// frame counts while its salts match the header's and its running checksum
// holds; SQLite drops everything from the first frame that fails.
#include "platform/store/wal_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

#include "platform/store/data_folder.h"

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
  long long end = 32;  // after the last frame whose checksum holds
  int commits = 0;     // commit frames among those
  long long kept = 0;  // frames up to the last commit among them: what SQLite keeps
};
wal_chain follow(const unsigned char* p, long long size, long long page, std::uint32_t salt1,
                 std::uint32_t salt2, wal_sum sum) {
  wal_chain c;
  const long long step = 24 + page;
  for (long long at = 32; at + step <= size; at += step) {
    const unsigned char* f = p + at;
    if (big_endian(f + 8) != salt1 || big_endian(f + 12) != salt2)
      break;  // older frames, or damage
    sum.add(f, 8);
    sum.add(f + 24, static_cast<std::size_t>(page));
    if (sum.s0 != big_endian(f + 16) || sum.s1 != big_endian(f + 20)) break;
    c.end = at + step;
    if (big_endian(f + 4) != 0) {
      ++c.commits;
      c.kept = (at - 32) / step + 1;
    }
  }
  return c;
}

// The -shm's header as a killed session left it: the frames its commits had
// made durable (mxFrame), how many of them were already copied into the main
// file (nBackfill), and the salts of the -wal generation they belong to.
struct shm_header {
  bool valid = false;
  std::uint32_t frames = 0, backfilled = 0;
  unsigned char salts[8] = {};
  long long page = 0;
};

std::uint32_t native(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

shm_header read_shm(const std::string& text) {
  shm_header h;
  constexpr std::size_t header = 48, nbackfill_at = 96;
  if (text.size() < nbackfill_at + 4) return h;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  // Two copies that agree, marked initialised, whose checksum (native byte order) holds.
  if (std::memcmp(p, p + header, header) != 0 || p[12] != 1 || native(p) != 3007000) return h;
  wal_sum sum;
  for (std::size_t i = 0; i < 40; i += 8) {
    sum.s0 += native(p + i) + sum.s1;
    sum.s1 += native(p + i + 4) + sum.s0;
  }
  if (sum.s0 != native(p + 40) || sum.s1 != native(p + 44)) return h;
  std::uint16_t page = 0;
  std::memcpy(&page, p + 14, 2);
  h.page = page == 1 ? 65536 : page;  // a 64 KiB page is kept as 1, as in the -wal
  h.frames = native(p + 16);
  std::memcpy(h.salts, p + 32, 8);
  h.backfilled = native(p + nbackfill_at);
  h.valid = h.page >= 512 && h.page <= 65536 && (h.page & (h.page - 1)) == 0;
  return h;
}

// SQLite's recovery of the -wal: the frames it keeps, 0 when it ignores the
// whole file (a header it does not take).
long long frames_kept(const unsigned char* p, long long size) {
  if (size < 32) return 0;
  const std::uint32_t magic = big_endian(p);
  long long page = big_endian(p + 8);
  if (page == 1) page = 65536;
  if ((magic & 0xfffffffe) != 0x377f0682 || page < 512 || page > 65536 || (page & (page - 1)) ||
      big_endian(p + 4) != 3007000)
    return 0;
  wal_sum sum;
  sum.big = magic == 0x377f0683;
  sum.add(p, 24);
  if (sum.s0 != big_endian(p + 24) || sum.s1 != big_endian(p + 28)) return 0;
  return follow(p, size, page, big_endian(p + 16), big_endian(p + 20), sum).kept;
}

// Whether SQLite takes the -wal's header: its magic, page size, version and
// checksum. When it does not, it ignores the whole file.
bool header_taken(const unsigned char* p) {
  const std::uint32_t magic = big_endian(p);
  long long page = big_endian(p + 8);
  if (page == 1) page = 65536;
  if ((magic & 0xfffffffe) != 0x377f0682 || page < 512 || page > 65536 || (page & (page - 1)) ||
      big_endian(p + 4) != 3007000)
    return false;
  wal_sum sum;
  sum.big = magic == 0x377f0683;
  sum.add(p, 24);
  return sum.s0 == big_endian(p + 24) && sum.s1 == big_endian(p + 28);
}

// A header SQLite does not take, with no -shm to ask. A write torn by a
// crash leaves a header that no frame of its own follows; a header damaged
// later still has its frames. They are followed from the first frame's
// salts under every header one damaged field could have hidden (either byte
// order, any page size, the checksum as stored or as the other fields give
// it), and their commits are lost only when a page they hold differs from
// the main file's (frames of an older generation are in the main file already).
wal_scan header_damage(const unsigned char* p, long long size,
                       const std::function<std::string()>& main_file) {
  wal_scan r;
  if (size < 32 + 24 + 512) return r;
  std::string main;
  bool main_read = false;
  for (bool big : {false, true}) {
    for (int rebuilt = 0; rebuilt < 2; ++rebuilt) {
      for (long long page = 512; page <= 65536; page *= 2) {
        wal_sum start;
        start.big = big;
        if (rebuilt == 0) {
          start.s0 = big_endian(p + 24);
          start.s1 = big_endian(p + 28);
        } else {
          unsigned char h[24];
          const std::uint32_t words[4] = {0x377f0682u | (big ? 1u : 0u), 3007000u,
                                          static_cast<std::uint32_t>(page == 65536 ? 1 : page),
                                          big_endian(p + 12)};
          for (int w = 0; w < 4; ++w)
            for (int k = 0; k < 4; ++k)
              h[4 * w + k] = static_cast<unsigned char>(words[w] >> (24 - 8 * k));
          std::memcpy(h + 16, p + 32 + 8, 8);  // the first frame's salts
          start.add(h, 24);
        }
        const wal_chain c = follow(p, size, page, big_endian(p + 40), big_endian(p + 44), start);
        if (c.kept == 0) continue;
        if (!main_read) {
          main = main_file ? main_file() : std::string();
          main_read = true;
        }
        // The last copy of each page among the kept frames, against the main file's.
        const long long step = 24 + page;
        std::map<std::uint32_t, long long> last;
        for (long long f = 0; f < c.kept; ++f) last[big_endian(p + 32 + f * step)] = 32 + f * step;
        bool lost = false;
        for (const auto& [pgno, at] : last) {
          const long long off = (static_cast<long long>(pgno) - 1) * page;
          lost = pgno == 0 || off + page > static_cast<long long>(main.size()) ||
                 std::memcmp(main.data() + off, p + at + 24, static_cast<std::size_t>(page)) != 0;
          if (lost) break;
        }
        if (!lost) return r;  // all in the main file already
        r.damaged = true;
        r.bad_at = 0;
        r.dropped_bytes = 32 + c.kept * step;
        r.dropped_commits = c.commits;
        return r;
      }
    }
  }
  return r;
}

// Judged by the -shm: the durable frames that recovery would not keep and
// the main file does not hold yet. False when the -shm says nothing of this
// -wal (another generation's, or none).
bool judge_by_shm(const unsigned char* p, long long size, const shm_header& h, wal_scan& r) {
  if (!h.valid) return false;
  // The -shm must speak of this -wal: its salts are the header's, or the
  // first frame's when the header is what was damaged. A -wal cut shorter
  // than its header has nothing left to compare.
  const bool same = (size >= 24 && std::memcmp(p + 16, h.salts, 8) == 0) ||
                    (size >= 48 && std::memcmp(p + 40, h.salts, 8) == 0) || size < 24;
  if (!same) return false;
  const long long kept = frames_kept(p, size);
  const long long durable = h.frames;
  const long long safe = std::max<long long>(kept, h.backfilled);
  if (safe >= durable) return true;  // nothing lost: a torn frame after them, or none at all
  const long long step = 24 + h.page;
  r.damaged = true;
  const long long last_end = 32 + durable * step;
  r.bad_at = std::min(size, 32 + kept * step);
  r.cut = size < last_end;
  r.dropped_bytes = std::max<long long>(0, std::min(size, last_end) - r.bad_at);
  for (long long f = safe; f < durable; ++f) {
    const long long at = 32 + f * step;
    if (at + 8 <= size && big_endian(p + at + 4) != 0) ++r.dropped_commits;
  }
  if (r.cut && r.dropped_commits == 0) r.dropped_commits = 1;  // the last durable frame is a commit
  return true;
}

}  // namespace

wal_scan scan_wal(const std::string& text, const std::string& shm,
                  const std::function<std::string()>& main_file) {
  wal_scan r;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const long long size = static_cast<long long>(text.size());
  // A -shm that counts lost frames settles it; one that counts none may be
  // older than the -wal (a power cut keeps what the system last wrote back),
  // so the -wal's own checksums are asked as well.
  if (judge_by_shm(p, size, read_shm(shm), r) && r.damaged) return r;
  r = wal_scan{};
  constexpr long long header = 32, frame_header = 24;
  if (size <= header + frame_header) return r;  // no frames: nothing to drop
  if (!header_taken(p)) return header_damage(p, size, main_file);
  const std::uint32_t magic = big_endian(p);
  long long page = big_endian(p + 8);
  if (page == 1) page = 65536;
  wal_sum sum;
  sum.big = magic == 0x377f0683;
  sum.add(p, 24);
  const long long step = frame_header + page;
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

// Before SQLite opens the file: a -wal from which its recovery would drop
// commits that were made durable is damage. It is copied aside when the
// folder may be written (`may_copy`), and said in one line either way.
void check_wal(const data_folder& folder, const std::string& name, bool may_copy,
               const std::function<void(const std::string&)>& log) {
  const std::string wal_name = name + "-wal", shm_name = name + "-shm";
  if (folder.kind_of(wal_name) != entry_kind::regular) return;
  constexpr long long largest_shm = 1 << 20;  // an index of far more frames than this game writes
  // The -shm first: a copy of the game still writing only adds frames after
  // what it said, so they are never taken for frames gone missing.
  std::string wal, shm, why;
  if (folder.kind_of(shm_name) == entry_kind::regular && folder.size_of(shm_name) <= largest_shm)
    folder.read_all(shm_name, shm, why);
  if (!folder.read_all(wal_name, wal, why)) return;  // an unreadable -wal is said where it is read
  const wal_scan w = scan_wal(wal, shm, [&folder, &name] {
    std::string main, ignored;
    folder.read_all(name, main, ignored);
    return main;
  });
  if (!w.damaged) return;
  std::string kept;
  if (may_copy) {
    const std::string copy = folder.copy_aside(wal_name, "damaged", why);
    kept = copy.empty() ? "it cannot be copied aside (" + why + ")"
                        : "kept a copy at " + folder.path_of(copy);
  } else {
    kept = "it cannot be copied aside (the folder is not ours to write)";
  }
  const std::string commits =
      std::to_string(w.dropped_commits) + " commit" + (w.dropped_commits == 1 ? "" : "s");
  log("store: " + folder.path_of(wal_name) + " is damaged at byte " + std::to_string(w.bad_at) +
      (w.cut ? ": it is cut short, and SQLite drops " : ": SQLite drops ") +
      std::to_string(w.dropped_bytes) + " bytes of it (" + commits + "); " + kept);
}

}  // namespace engine::sqlite_files
