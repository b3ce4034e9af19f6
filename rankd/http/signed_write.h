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
  bool left_to_write = false;
};

// The request's path without its query, as it was signed.
std::string signed_path(const httplib::Request& req);

// `player` is the id the path names (rename, delete) or "" to take it from
// X-Alif-Player (submission); `registration` takes the key from the body.
// `in_write` (submission): the signer's key may come from svc.keys, and for
// a request within the time window the player's token and the tombstone
// check are left to the write's script (left_to_write).
signed_write check_signed_write(service& svc, const httplib::Request& req,
                                const std::string& player, bool registration,
                                bool in_write = false);

// The checks left to the write, made here instead, for a request refused
// before its write (so that its refusal is the one it always was): the
// player's token, then the player's tombstone.
void finish_left_checks(service& svc, const signed_write& w);

// The refusal for a bucket that is empty for wait_ms (nothing when 0).
void refuse_if_limited(long long wait_ms, bool player);

// A string field of the body, or a refusal naming it.
std::string string_field(const nlohmann::json& body, const char* name);

constexpr long long time_window_s = 600;

}  // namespace rankd
