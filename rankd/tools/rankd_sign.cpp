// rankd-sign: keys and signatures for trying the wire by hand with curl.
//   rankd-sign keygen KEYFILE                   a new key (mode 0600); prints the public key
//   rankd-sign public KEYFILE                   prints the public key again
//   rankd-sign sign KEYFILE METHOD PATH [FILE]  the signature of METHOD\nPATH\nBODY (BODY from
//   FILE, else stdin) rankd-sign nonce                            32 random hex digits
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "signing.h"

namespace {

int usage() {
  std::cerr << "usage: rankd-sign keygen KEYFILE | public KEYFILE | sign KEYFILE METHOD PATH "
               "[BODYFILE] | nonce\n";
  return 2;
}

bool read_key(const std::string& path, unsigned char (&sk)[crypto_sign_SECRETKEYBYTES]) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (!in.eof() && !in.good()) return false;
  if (bytes.size() != crypto_sign_SECRETKEYBYTES) {
    std::cerr << "rankd-sign: " << path << " is not a key made by rankd-sign keygen\n";
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), sk);
  return true;
}

std::string public_of(const unsigned char (&sk)[crypto_sign_SECRETKEYBYTES]) {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  crypto_sign_ed25519_sk_to_pk(pk, sk);
  return rankd::base64_encode(std::string(reinterpret_cast<char*>(pk), sizeof pk));
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) return 1;
  std::string what = argc > 1 ? argv[1] : "";
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  if (what == "nonce" && argc == 2) {
    std::cout << rankd::random_hex(16) << "\n";
    return 0;
  }
  if (what == "keygen" && argc == 3) {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_keypair(pk, sk);
    // A new file only, never through a link, readable by its owner alone.
    int fd = open(argv[2], O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0 || write(fd, sk, sizeof sk) != static_cast<ssize_t>(sizeof sk) || close(fd) != 0) {
      std::cerr << "rankd-sign: cannot make " << argv[2] << " (it must not exist yet)\n";
      return 1;
    }
    std::cout << public_of(sk) << "\n";
    return 0;
  }
  if (what == "public" && argc == 3) {
    if (!read_key(argv[2], sk)) return 1;
    std::cout << public_of(sk) << "\n";
    return 0;
  }
  if (what == "sign" && (argc == 5 || argc == 6)) {
    if (!read_key(argv[2], sk)) return 1;
    std::string body;
    if (argc == 6) {
      std::ifstream in(argv[5], std::ios::binary);
      if (!in) {
        std::cerr << "rankd-sign: cannot read " << argv[5] << "\n";
        return 1;
      }
      body.assign((std::istreambuf_iterator<char>(in)), {});
    } else {
      body.assign((std::istreambuf_iterator<char>(std::cin)), {});
    }
    std::string message = std::string(argv[3]) + "\n" + argv[4] + "\n" + body;
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), sk);
    std::cout << rankd::base64_encode(std::string(reinterpret_cast<char*>(sig), sizeof sig))
              << "\n";
    return 0;
  }
  return usage();
}
