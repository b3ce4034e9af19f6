// The install's identity on the ranking service: an Ed25519 key pair made on
// the first online send. The secret key stays in identity.key in the data
// folder (mode 0600) and is never logged or shown; only the public key and
// signatures leave. The desktop's is libsodium (online_desktop/), the
// browser's may be WebCrypto, which signs asynchronously: hence `done`.
#pragma once

#include <functional>
#include <string>

namespace engine {

class install_identity {
 public:
  virtual ~install_identity() = default;
  // Reads the kept key, or makes and keeps a new pair. False with `why` (one
  // line, never the key) when there is none to be had.
  virtual bool ready(std::string& why) = 0;
  // The public key, base64 (standard, padded) of its 32 bytes; "" before ready().
  virtual std::string public_key() const = 0;
  // Signs `bytes`; `done` gets the base64 signature ("" when it failed), at
  // once or later on the game thread.
  virtual void sign(const std::string& bytes, std::function<void(const std::string&)> done) = 0;
  // Forgets the key pair (after the player deleted their online data).
  virtual void forget() = 0;
};

}  // namespace engine
