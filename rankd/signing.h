// Ed25519 signatures of the wire (libsodium): a write is signed over
// METHOD "\n" PATH "\n" BODY; keys and signatures travel as standard base64.
#pragma once

#include <optional>
#include <string>

namespace rankd {

// Standard base64 with padding; nullopt when `text` is not that.
std::optional<std::string> base64_decode(const std::string& text);
std::string base64_encode(const std::string& bytes);

// `public_key_b64` is base64 of the 32 raw bytes, `signature_b64` of the 64.
bool signature_holds(const std::string& public_key_b64, const std::string& signature_b64,
                     const std::string& method, const std::string& path, const std::string& body);

// A short digest (hex) of a request, to tell a resend from another body.
std::string request_digest(const std::string& method, const std::string& path,
                           const std::string& body);

// `bytes` random bytes as lowercase hex.
std::string random_hex(std::size_t bytes);

// Starts libsodium; false when it cannot.
bool signing_ready();

}  // namespace rankd
