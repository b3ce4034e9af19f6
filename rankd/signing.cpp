/*
 * Wraps libsodium to check signed requests, digest them and make random hex. signature_holds and
 * request_digest join method, path and body in the same way, so a digest covers just what a
 * signature covers. signing_ready comes first, as libsodium is to be initialised before its other
 * calls.
 */
#include "signing.h"

#include <sodium.h>

#include <vector>

namespace rankd {

// sodium_init answers 1 when it has already run, so calling this again still gives true.
bool signing_ready() { return sodium_init() >= 0; }

std::optional<std::string> base64_decode(const std::string& text) {
  // Four characters carry three bytes, with 3 spare: a key's 44 characters get 36 bytes of room
  // for 32.
  std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
  std::size_t len = 0;
  const char* end = nullptr;
  // The decoder can stop early at a character outside the alphabet and still answer 0, hence the
  // check that `end` reached the end.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(out.data()), len);
}

std::string base64_encode(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

bool signature_holds(const std::string& public_key_b64, const std::string& signature_b64,
                     const std::string& method, const std::string& path, const std::string& body) {
  auto key = base64_decode(public_key_b64);
  auto sig = base64_decode(signature_b64);
  // The verify call takes no lengths for key and signature, so both sizes must be right before it.
  if (!key || !sig || key->size() != crypto_sign_PUBLICKEYBYTES ||
      sig->size() != crypto_sign_BYTES) {
    return false;
  }
  std::string message = method + "\n" + path + "\n" + body;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig->data()),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(),
                                     reinterpret_cast<const unsigned char*>(key->data())) == 0;
}

std::string request_digest(const std::string& method, const std::string& path,
                           const std::string& body) {
  std::string message = method + "\n" + path + "\n" + body;
  // 16 bytes become 32 hex digits.
  unsigned char hash[16];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(message.data()),
                     message.size(), nullptr, 0);
  char hex[sizeof hash * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  return hex;
}

std::string random_hex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a terminating zero, which the resize below cuts off.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.resize(bytes * 2);
  return hex;
}

}  // namespace rankd
