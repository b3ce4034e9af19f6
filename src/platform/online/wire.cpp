/*
 * Encodes and checks what goes between the game and the ranking service: base64 text, random
 * nonces, gzip bodies, the service address and the bytes a signature covers. The functions share
 * no state but the base64 alphabet, which both directions read, so encoder and decoder cannot
 * disagree. Input that cannot be used is reported through the result (nullopt, an empty string, or
 * false with a reason) rather than by an exception. The build flag picks one of two gzip pairs:
 * zlib, or a writer of stored blocks that cannot unpack.
 */
#include "platform/online/wire.h"

#ifndef ALIFTAXI_NO_ZLIB
#include <zlib.h>
#endif

#include <algorithm>
#include <array>
#include <random>

#include "platform/base/json_quote.h"

namespace engine::wire {

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string base64(const std::string& bytes) {
  std::string out;
  // Four characters for every three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts through unsigned char keep a byte of 0x80 or more from being sign-extended over
    // its neighbours. "Man" becomes 0x4D616E, cut into 19, 22, 5, 46, which is "TWFu".
    const auto n = (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16) |
                   (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                   static_cast<unsigned char>(bytes[i + 2]);
    for (int k = 3; k >= 0; --k) out.push_back(alphabet[(n >> (6 * k)) & 63]);
  }
  // One or two bytes are left over; the missing ones count as zero bits and '=' fills the group.
  // "M" gives 19 and 16, so "TQ==".
  if (i < bytes.size()) {
    std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size())
      n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out.push_back(alphabet[(n >> 18) & 63]);
    out.push_back(alphabet[(n >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

// Strict: line breaks, spaces and missing padding are refused. Empty text is valid and gives an
// empty string, not nullopt.
std::optional<std::string> unbase64(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::array<int, 256> value{};
  value.fill(-1);
  for (int k = 0; k < 64; ++k) value[static_cast<unsigned char>(alphabet[k])] = k;
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t n = 0;
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Padding counts only in the last two places of the final group; elsewhere '=' falls through
      // to the table, where it is -1 and refused.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        ++pad;
        n <<= 6;
        continue;
      }
      // Once padding has begun, a further letter is refused too, as in "TQ=a".
      if (pad || value[static_cast<unsigned char>(c)] < 0) return std::nullopt;
      n = (n << 6) | static_cast<std::uint32_t>(value[static_cast<unsigned char>(c)]);
    }
    out.push_back(static_cast<char>((n >> 16) & 0xFF));
    // Each '=' takes one byte off the group: "TQ==" yields one byte, "TWE=" two.
    if (pad < 2) out.push_back(static_cast<char>((n >> 8) & 0xFF));
    if (pad < 1) out.push_back(static_cast<char>(n & 0xFF));
  }
  return out;
}

std::string nonce() {
  static thread_local std::random_device device;
  std::string out;
  for (int k = 0; k < 4; ++k) {
    const std::uint32_t v = device();
    char hex[9];
    // Padding to eight digits keeps leading zeros, so the length stays 32 whatever is drawn; the
    // ninth place in hex is for the terminator.
    std::snprintf(hex, sizeof hex, "%08x", v);
    out += hex;
  }
  return out;
}

#ifdef ALIFTAXI_NO_ZLIB
// A browser build made without zlib: a gzip stream of stored (uncompressed)
// deflate blocks, which every gzip reader takes.
std::string gzip(const std::string& bytes) {
  // Table for the CRC-32 of the gzip trailer, one entry per byte value, with the bits reflected as
  // gzip expects.
  std::uint32_t table[256];
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  crc ^= 0xFFFFFFFFu;
  // Writes the low n bytes of v, lowest first, the byte order of gzip's number fields.
  auto le = [](std::string& out, std::uint32_t v, int n) {
    for (int k = 0; k < n; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
  };
  // The length is given because the header holds zero bytes, at which a plain literal would end.
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  std::size_t at = 0;
  // A stored block carries at most 65535 bytes, as its length has 16 bits: 70000 bytes go out as
  // 65535 and 4465. The test comes last so that empty input still gets its one final block.
  do {
    const std::size_t n = std::min<std::size_t>(bytes.size() - at, 65535);
    out.push_back(at + n == bytes.size() ? 1 : 0);
    le(out, static_cast<std::uint32_t>(n), 2);
    // The length again with its bits inverted, which the format demands as a check.
    le(out, static_cast<std::uint32_t>(~n & 0xFFFF), 2);
    out.append(bytes, at, n);
    at += n;
  } while (at < bytes.size());
  le(out, crc, 4);
  le(out, static_cast<std::uint32_t>(bytes.size()), 4);
  return out;
}

// Without zlib nothing is unpacked: each call answers nullopt, just as for damaged data.
std::optional<std::string> gunzip(const std::string&, std::size_t) { return std::nullopt; }
#else
std::string gzip(const std::string& bytes) {
  z_stream z{};
  // 15 + 16: a gzip header and trailer around the deflate stream.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return {};
  // Room for the worst case, so that one deflate call with Z_FINISH can complete the stream.
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // Empty can only mean failure, since even empty input packs to a header and trailer.
  return rc == Z_STREAM_END ? out : std::string();
}

std::optional<std::string> gunzip(const std::string& gz, std::size_t limit) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  z.avail_in = static_cast<uInt>(gz.size());
  std::string out;
  char chunk[16384];
  int rc = Z_OK;
  // inflate returns Z_OK while there is more to come. Input cut short ends in an error code once
  // no progress is possible, so it leaves the loop and becomes nullopt.
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(chunk, sizeof chunk - z.avail_out);
    // Checked after each chunk, so a small input that unpacks to a huge output stops at most 16384
    // bytes past the limit. The error code also replaces a Z_STREAM_END from that same chunk.
    if (out.size() > limit) rc = Z_MEM_ERROR;
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

#endif

// Stops at the first objection; `why` is written only when the answer is false. The scheme must be
// in lower case.
bool valid_service_url(const std::string& url, std::string& why) {
  std::size_t host_at = 0;
  if (url.rfind("http://", 0) == 0)
    host_at = 7;
  else if (url.rfind("https://", 0) == 0)
    host_at = 8;
  else {
    why = "it does not start with http:// or https://";
    return false;
  }
  if (url.size() > 2048) {
    why = "it is longer than 2048 characters";
    return false;
  }
  // Unsigned, so that bytes of 0x80 and above do not turn negative and count as control
  // characters.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\\') {
      why = "it holds a space, a control character, a quote or a backslash";
      return false;
    }
  const std::size_t host_end = url.find_first_of("/?#", host_at);
  const std::string authority =
      url.substr(host_at, host_end == std::string::npos ? std::string::npos : host_end - host_at);
  if (authority.empty() || authority[0] == ':') {
    why = "it names no host";
    return false;
  }
  if (authority.find('@') != std::string::npos) {
    why = "it carries a user name or password";
    return false;
  }
  // Call paths are appended to this address, so a query or fragment here would swallow them.
  if (url.find_first_of("?#", host_at) != std::string::npos) {
    why = "it carries a query or fragment";
    return false;
  }
  return true;
}

std::string json_text(const std::string& s) { return json_quoted(s); }

std::string signed_bytes(const std::string& method, const std::string& path,
                         const std::string& body) {
  // Without a '?' find gives npos, and substr then takes the whole path.
  const std::string bare = path.substr(0, path.find('?'));
  return method + "\n" + bare + "\n" + body;
}

}  // namespace engine::wire
