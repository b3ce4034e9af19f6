// A player as the tests see one: an Ed25519 key pair and signed calls of
// the wire through a real HTTP client.
#pragma once

#include <httplib.h>
#include <sodium.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "signing.h"

namespace rankd_test {

struct answer {
  int status = 0;  // 0: no answer at all
  // Null without an answer, and a discarded value when the reply is not JSON. Check status before
  // calling value(), which throws on anything but an object.
  nlohmann::json body;
  std::string retry_after;
};

inline long long now_s() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}
// Each call gives a new nonce, so a resend meant as the same request must reuse the body already
// built.
inline std::string fresh_nonce() { return rankd::random_hex(16); }

// A gzip-looking recording: rankd hands it to the verifier as it is.
inline std::string some_recording() {
  // The length is given because the zero byte would otherwise end the string: 4 bytes and the 9
  // letters make 13.
  return rankd::base64_encode(std::string("\x1f\x8b\x08\x00recording", 13));
}

class player_client {
 public:
  // Every client makes its own key pair, so each is a new player. sodium_init() must have run
  // before.
  explicit player_client(int port) : http_("127.0.0.1", port) {
    crypto_sign_keypair(pk_, sk_);
    public_key = rankd::base64_encode(std::string(reinterpret_cast<char*>(pk_), sizeof pk_));
    http_.set_read_timeout(10, 0);
    http_.set_tcp_nodelay(true);  // else each POST waits for an ACK between its headers and body
  }

  // Signs the method, path and body joined by newlines. The path must be exactly the one sent,
  // query included, or the signature will not match the request.
  std::string sign(const std::string& method, const std::string& path,
                   const std::string& body) const {
    std::string message = method + "\n" + path + "\n" + body;
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), sk_);
    return rankd::base64_encode(std::string(reinterpret_cast<char*>(sig), sizeof sig));
  }

  // Sends `body` as it is, with the headers given.
  answer raw(const std::string& method, const std::string& path, const std::string& body,
             const httplib::Headers& headers) {
    // Any method other than GET, POST and PUT goes out as DELETE; a GET leaves the body out.
    httplib::Result r =
        method == "GET"    ? http_.Get(path.c_str(), headers)
        : method == "POST" ? http_.Post(path.c_str(), headers, body, "application/json")
        : method == "PUT"  ? http_.Put(path.c_str(), headers, body, "application/json")
                           : http_.Delete(path.c_str(), headers, body, "application/json");
    answer out;
    if (!r) return out;
    out.status = r->status;
    // Parsing without exceptions lets a test look at the status of a reply that is not JSON.
    out.body = nlohmann::json::parse(r->body, nullptr, false);
    out.retry_after = r->get_header_value("Retry-After");
    return out;
  }

  // Signed by this player (and naming them, once registered).
  answer call(const std::string& method, const std::string& path, const std::string& body) {
    httplib::Headers h = {{"X-Alif-Signature", sign(method, path, body)}};
    if (!id.empty()) h.emplace("X-Alif-Player", id);
    return raw(method, path, body, h);
  }
  // Dumps the JSON once, so the bytes signed are the bytes sent.
  answer call(const std::string& method, const std::string& path, const nlohmann::json& body) {
    return call(method, path, body.dump());
  }
  answer get(const std::string& path) { return raw("GET", path, "", {}); }

  // Registers the public key and keeps the id from a 201 or 200, which later calls then send
  // along. On any other status id stays as it was.
  answer join(const std::string& name) {
    answer a = call("POST", "/v1/players",
                    nlohmann::json{{"public_key", public_key},
                                   {"name", name},
                                   {"nonce", fresh_nonce()},
                                   {"time", now_s()}});
    if (a.status == 201 || a.status == 200) id = a.body.value("player_id", "");
    return a;
  }

  // The value is JSON so that whole and fractional scores both fit. The nonce comes from the
  // caller, so a test can repeat one on purpose; submit takes a fresh one each time.
  static nlohmann::json run_body(const nlohmann::json& value, double game_seconds,
                                 const std::string& nonce) {
    return {{"value", value},
            {"game_seconds", game_seconds},
            {"version", "0.1.0"},
            {"state", "0123456789abcdef"},
            {"recording", some_recording()},
            {"nonce", nonce},
            {"time", now_s()}};
  }
  answer submit(const std::string& board, const nlohmann::json& value, double game_seconds) {
    return call("POST", "/v1/boards/" + board + "/runs",
                run_body(value, game_seconds, fresh_nonce()));
  }

  std::string public_key;
  std::string id;

 private:
  httplib::Client http_;
  unsigned char pk_[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk_[crypto_sign_SECRETKEYBYTES];
};

}  // namespace rankd_test
