/*
 * Inflates one gzip stream held in memory through a fixed 64 KiB buffer, checking the bound before
 * each append, and leaves `out` empty on each failure it reports.
 */
#include "verify/gunzip.h"

#include <zlib.h>

namespace rankd {

bool gunzip(const std::string& gz, std::uint64_t limit, std::string& out, std::string& error) {
  out.clear();
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {  // 16: a gzip header, not zlib's
    error = "cannot start inflating";
    return false;
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  z.avail_in = static_cast<uInt>(gz.size());
  char chunk[1 << 16];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const std::size_t got = sizeof chunk - z.avail_out;
    // Tested before the append, so `out` never grows past the limit; exactly `limit` bytes still
    // pass.
    if (out.size() + got > limit) {
      inflateEnd(&z);
      error = "inflates to more than " + std::to_string(limit) + " bytes";
      out.clear();
      return false;
    }
    out.append(chunk, got);
    if (rc == Z_OK && got == 0 && z.avail_in == 0) rc = Z_BUF_ERROR;  // ends before the stream does
  }
  // Input left over after the stream's end counts as a failure, a second gzip member included.
  const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole) {
    error = rc == Z_STREAM_END ? "bytes after the gzip stream" : "not a whole gzip stream";
    out.clear();
    return false;
  }
  return true;
}

}  // namespace rankd
