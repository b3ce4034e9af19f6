// The wire's small pieces: base64, nonces, gzip, and the bodies of the calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine::wire {

std::string base64(const std::string& bytes);  // standard alphabet, padded
std::optional<std::string> unbase64(const std::string& text);
// 128 random bits as 32 lowercase hex digits.
std::string nonce();
// gzip-compressed `bytes` (empty when zlib fails), and back (nullopt when damaged
// or larger than `limit`).
std::string gzip(const std::string& bytes);
std::optional<std::string> gunzip(const std::string& gz, std::size_t limit);
// Whether `url` is an address the game may send to: http:// or https://, a
// host, no spaces, control characters or user name; `why` says what is wrong.
bool valid_service_url(const std::string& url, std::string& why);
// A JSON string literal, quotes included.
std::string json_text(const std::string& s);
// What the signature covers: METHOD "\n" PATH (without the query) "\n" BODY.
std::string signed_bytes(const std::string& method, const std::string& path,
                         const std::string& body);

}  // namespace engine::wire
