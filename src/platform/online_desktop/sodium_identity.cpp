/*
 * Holds the signing key pair of this install and signs request bytes with it. ready() must succeed
 * first: it loads the kept secret key or makes and stores a new pair, and only then sets have_, on
 * which public_key() and sign() depend. Keys and signatures leave as base64. Copies of the secret
 * are wiped with sodium_memzero, which the compiler may not optimise away as it may a plain
 * memset.
 */
#include "platform/online_desktop/sodium_identity.h"

#include <sodium.h>

#include "platform/online/wire.h"
#include "platform/store/data_folder.h"

namespace engine {

namespace {

class sodium_identity final : public install_identity {
 public:
  explicit sodium_identity(std::shared_ptr<data_folder> folder) : folder_(std::move(folder)) {}
  ~sodium_identity() override { sodium_memzero(secret_.data(), secret_.size()); }

  bool ready(std::string& why) override {
    if (have_) return true;
    // A negative result is the only failure; a repeated start returns 1.
    if (sodium_init() < 0) {
      why = "libsodium did not start";
      return false;
    }
    // A file that exists but cannot be read or has the wrong size ends in false, never in a new
    // pair, so it is not overwritten.
    if (folder_ && folder_->kind_of(identity_file) != entry_kind::missing) {
      std::string kept, problem;
      if (!folder_->read_all(identity_file, kept, problem)) {
        why = std::string(identity_file) + " cannot be read: " + problem;
        return false;
      }
      if (kept.size() != crypto_sign_SECRETKEYBYTES) {
        sodium_memzero(kept.data(), kept.size());
        why = std::string(identity_file) + " is not a key of this game (left as it is)";
        return false;
      }
      secret_.assign(kept.begin(), kept.end());
      sodium_memzero(kept.data(), kept.size());
      // libsodium's 64-byte secret key ends with the 32-byte public key, so one file restores
      // both.
      public_.assign(secret_.end() - crypto_sign_PUBLICKEYBYTES, secret_.end());
      have_ = true;
      return true;
    }
    public_.assign(crypto_sign_PUBLICKEYBYTES, 0);
    secret_.assign(crypto_sign_SECRETKEYBYTES, 0);
    crypto_sign_keypair(public_.data(), secret_.data());
    if (folder_) {
      std::string bytes(secret_.begin(), secret_.end()), problem;
      const bool kept = folder_->write_whole(identity_file, bytes, true, problem);
      sodium_memzero(bytes.data(), bytes.size());
      // A pair that could not be stored is not used; have_ stays false and a later ready() starts
      // afresh.
      if (!kept) {
        why = std::string("the key cannot be kept in ") + identity_file + ": " + problem;
        sodium_memzero(secret_.data(), secret_.size());
        return false;
      }
    }
    have_ = true;
    return true;
  }

  std::string public_key() const override {
    return have_ ? wire::base64(std::string(public_.begin(), public_.end())) : std::string();
  }

  // `done` runs before this returns, with an empty string when there is no key. The 64-byte
  // signature becomes 88 characters.
  void sign(const std::string& bytes, std::function<void(const std::string&)> done) override {
    if (!have_) {
      done("");
      return;
    }
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                         bytes.size(), secret_.data());
    done(wire::base64(std::string(reinterpret_cast<const char*>(sig), sizeof sig)));
  }

  void forget() override {
    // Wiped before clear(), which only drops the size and leaves the bytes in memory.
    sodium_memzero(secret_.data(), secret_.size());
    secret_.clear();
    public_.clear();
    have_ = false;
    std::string ignored;
    if (folder_) folder_->remove(identity_file, ignored);
  }

 private:
  std::shared_ptr<data_folder> folder_;
  std::vector<unsigned char> secret_, public_;
  // True only while secret_ and public_ hold a matching pair.
  bool have_ = false;
};

}  // namespace

std::unique_ptr<install_identity> make_sodium_identity(std::shared_ptr<data_folder> folder) {
  return std::make_unique<sodium_identity>(std::move(folder));
}

}  // namespace engine
