// The checks every signed write shares, in the order they are made: a JSON
// object with a nonce and a time, the address's token, the signer, the
// signature over METHOD "\n" PATH "\n" BODY, the player's token, and the time
// within 10 minutes (a resend of a request already taken is answered
// whatever its age, so that a send kept through a long outage still learns
// its first answer). A failed check throws a refusal.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "players.h"
#include "service.h"

namespace rankd {

struct refusal {
  std::string code;
  std::string message;
  int retry_after_s = 0;
};

struct signed_write {
  nlohmann::json body;
  std::string nonce;
  std::string digest;
  std::string player;      // the signer's id (empty on registration)
  std::string public_key;  // the signer's key, base64
};

// The request's path without its query, as it was signed.
std::string signed_path(const httplib::Request& req);

// `player` is the id the path names (rename, delete) or "" to take it from
// X-Alif-Player (submission); `registration` takes the key from the body.
signed_write check_signed_write(service& svc, const httplib::Request& req,
                                const std::string& player, bool registration);

// A string field of the body, or a refusal naming it.
std::string string_field(const nlohmann::json& body, const char* name);

constexpr long long time_window_s = 600;

}  // namespace rankd
