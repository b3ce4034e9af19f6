// gzip bytes to the bytes they hold, never more than a bound: a small body
// that inflates to gigabytes is refused, not unpacked.
#pragma once

#include <cstdint>
#include <string>

namespace rankd {

// False with one line in `error` for bytes that are not one whole gzip
// stream or that would inflate to more than `limit` bytes.
bool gunzip(const std::string& gz, std::uint64_t limit, std::string& out, std::string& error);

}  // namespace rankd
