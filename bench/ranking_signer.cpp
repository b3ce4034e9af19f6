// Signed submissions made ahead for the HTTP load: registers players with
// a rankd and writes one line a submission, "PLAYER<TAB>SIGNATURE<TAB>BODY",
// each with its own nonce, for wrk's Lua script to send once each.
//   ranking_signer PORT PLAYERS RUNS FILE
#include <httplib.h>
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "signing.h"
#include "verify/gzip.h"

namespace {

struct player {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  std::string id;
  std::string sign(const std::string& method, const std::string& path,
                   const std::string& body) const {
    // The signature covers these exact bytes, so the body must be sent as it was dumped; even
    // reordered keys or changed spacing would no longer match.
    const std::string message = method + "\n" + path + "\n" + body;
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), sk);
    return rankd::base64_encode(std::string(reinterpret_cast<char*>(sig), sizeof sig));
  }
};

// Wall-clock seconds since the epoch, taken when a body is built, so a written line carries its
// making time, not its sending time.
long long now_s() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  // sodium_init returns 1 when already initialised, so only a negative result counts as failure.
  if (argc != 5 || sodium_init() < 0) {
    std::cerr << "usage: ranking_signer PORT PLAYERS RUNS FILE\n";
    return 2;
  }
  const int port = std::stoi(argv[1]);
  const int players = std::stoi(argv[2]);
  const long runs = std::stol(argv[3]);
  httplib::Client http("127.0.0.1", port);
  std::vector<player> all(static_cast<std::size_t>(players));
  for (std::size_t k = 0; k < all.size(); ++k) {
    player& p = all[k];
    crypto_sign_keypair(p.pk, p.sk);
    const std::string body = nlohmann::json{
        {"public_key",
         rankd::base64_encode(std::string(reinterpret_cast<char*>(p.pk), sizeof p.pk))},
        {"name", "bench" + std::to_string(k)},
        {"nonce", rankd::random_hex(16)},
        {"time", now_s()}}.dump();
    auto r = http.Post("/v1/players", {{"X-Alif-Signature", p.sign("POST", "/v1/players", body)}},
                       body, "application/json");
    if (!r || (r->status != 201 && r->status != 200)) {
      std::cerr << "ranking_signer: cannot register a player: " << (r ? r->body : "no answer")
                << '\n';
      return 1;
    }
    p.id = nlohmann::json::parse(r->body).value("player_id", "");
  }
  // Another build's run: accepted for checking and kept unverified, no replay.
  const std::string recording = rankd::base64_encode(rankd::gzip("a recording of another build"));
  const std::string path = "/v1/boards/shooter/runs";
  std::ofstream out(argv[4]);
  for (long n = 0; n < runs; ++n) {
    // Players take turns: with 3 players, runs 0, 1, 2, 3 go to players 0, 1, 2, 0.
    const player& p = all[static_cast<std::size_t>(n) % all.size()];
    // dump() without an indent gives one line and escapes tabs and newlines inside strings, which
    // keeps the tab-separated format intact.
    const std::string body = nlohmann::json{
        {"value", n + 1},         {"game_seconds", 600.0},
        {"version", "0.0.1"},     {"state", "0123456789abcdef"},
        {"recording", recording}, {"nonce", rankd::random_hex(16)},
        {"time", now_s()}}.dump();
    out << p.id << '\t' << p.sign("POST", path, body) << '\t' << body << '\n';
  }
  // A failed open or write leaves the stream in a failed state, which is reported here as exit
  // code 1.
  return out ? 0 : 1;
}
