/*
 * Decides whether a signed write may go ahead, throwing a refusal at the first check that fails.
 * check_signed_write parses the body, gets the signer's key from the body, svc.keys or Redis,
 * verifies the signature and hands back what the write needs. For a submission inside the time
 * window it returns early with left_to_write set, and the player's token and tombstone are then
 * still owed, by the write's script or by finish_left_checks. Tokens are taken along the way, so a
 * request refused later has still spent them.
 */
#include "http/signed_write.h"

#include <chrono>
#include <cmath>

#include "rate_limits.h"
#include "signing.h"

namespace rankd {

namespace {

// Uppercase is refused, so an id or nonce that goes into a Redis key has one spelling.
bool hex_of_length(const std::string& s, std::size_t n) {
  if (s.size() != n) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void refuse_if_empty(long long wait_ms, const char* whose) {
  if (wait_ms > 0) {
    // Rounds up, so that a client that waits as told is not early: 1 ms gives 1 s, 1001 ms gives 2
    // s.
    int seconds = static_cast<int>((wait_ms + 999) / 1000);
    throw refusal{"rate-limited",
                  std::string("too many writes from this ") + whose + "; try again in " +
                      std::to_string(seconds) + " s",
                  seconds};
  }
}

void take_or_refuse(service& svc, const std::string& address, const std::string& player) {
  refuse_if_empty(take_token(svc.link(), svc.config, address, player),
                  player.empty() ? "address" : "player");
}

}  // namespace

std::string signed_path(const httplib::Request& req) {
  // The target is the path as sent, while cpp-httplib decodes percent escapes in path; the signer
  // signed the former. Without a '?' find gives npos and substr keeps it whole.
  const std::string& target = req.target.empty() ? req.path : req.target;
  return target.substr(0, target.find('?'));
}

std::string string_field(const nlohmann::json& body, const char* name) {
  auto it = body.find(name);
  if (it == body.end() || !it->is_string()) {
    throw refusal{"malformed", std::string("the body wants \"") + name + "\" as a string"};
  }
  return it->get<std::string>();
}

void refuse_if_limited(long long wait_ms, bool player) {
  refuse_if_empty(wait_ms, player ? "player" : "address");
}

signed_write check_signed_write(service& svc, const httplib::Request& req,
                                const std::string& player, bool registration, bool in_write) {
  signed_write out;
  // With exceptions off, bad JSON comes back as a discarded value, which the next check turns into
  // a refusal.
  out.body = nlohmann::json::parse(req.body, nullptr, false);
  if (out.body.is_discarded() || !out.body.is_object())
    throw refusal{"malformed", "the body is not a JSON object"};
  out.nonce = string_field(out.body, "nonce");
  if (!hex_of_length(out.nonce, 32))
    throw refusal{"malformed", "\"nonce\" wants 32 lowercase hex digits"};
  auto time = out.body.find("time");
  if (time == out.body.end() || !time->is_number_integer()) {
    throw refusal{"malformed", "the body wants \"time\" as whole Unix seconds"};
  }

  std::string path = signed_path(req);
  out.digest = request_digest(req.method, path, req.body);
  redis_link& link = svc.link();
  std::string owner;
  bool tombstone = false;
  bool key_was_known = false;
  if (registration) {
    out.public_key = string_field(out.body, "public_key");
    auto raw = base64_decode(out.public_key);
    if (!raw || raw->size() != 32)
      throw refusal{"malformed", "\"public_key\" wants base64 of 32 bytes"};
    out.public_key =
        base64_encode(*raw);  // one spelling a key, whatever its last character's spare bits
    // Built from the re-encoded key, so a resend finds its nonce however the key was spelled. 43
    // base64 digits carry 258 bits for a key's 256, which leaves 2 spare.
    owner = key_owner(out.public_key);
    take_or_refuse(svc, req.remote_addr, "");
  } else {
    std::string header = req.get_header_value("X-Alif-Player");
    if (header.empty()) throw refusal{"unknown-player", "X-Alif-Player is missing"};
    if (!player.empty() && header != player)
      throw refusal{"bad-signature", "the signer is not the player named"};
    out.player = header;
    if (!hex_of_length(out.player, 32)) throw refusal{"unknown-player", "no such player"};
    std::optional<std::string> known;
    if (in_write) known = svc.keys.find(out.player);
    // The address's token and the player's record in one round trip (the
    // record only when the key is not known already).
    std::vector<std::vector<std::string>> commands;
    if (!known) commands.push_back(find_player_command(out.player));
    // Pushed after the player's record, so its reply is the last one and the record's, when asked
    // for, is replies[0]. It is empty when no address limit applies.
    auto token = take_token_command(link, svc.config, req.remote_addr, "");
    if (!token.empty()) commands.push_back(token);
    std::vector<reply> replies;
    if (!commands.empty()) replies = link.pipeline(commands);
    // Judged before the record is read, so an address out of tokens is told so even when the
    // player does not exist.
    if (!token.empty()) refuse_if_empty(token_wait_ms(replies.back()), "address");
    if (known) {
      out.public_key = *known;
      key_was_known = true;
    } else {
      player_record record = player_of(replies[0]);
      if (!record.found) throw refusal{"unknown-player", "no such player"};
      out.public_key = record.public_key;
      tombstone = record.deleted;
    }
    owner = player_owner(out.player);
  }

  std::string signature = req.get_header_value("X-Alif-Signature");
  // Checked over the body's raw bytes, not the parsed JSON, since dumping it again could change
  // spacing or key order.
  if (signature.empty() ||
      !signature_holds(out.public_key, signature, req.method, path, req.body)) {
    throw refusal{"bad-signature", "the signature does not hold for this request"};
  }
  // Kept only once the signature has held, and not for a tombstone, whose player must go on being
  // looked up in the store.
  if (in_write && !tombstone && !key_was_known) svc.keys.keep(out.player, out.public_key);

  long long now = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // Subtracting as doubles keeps an extreme "time" from overflowing an integer. The bound is
  // inclusive: 600 s off passes, 601 s does not.
  bool fresh = std::fabs(time->get<double>() - static_cast<double>(now)) <= time_window_s;
  if (in_write && fresh && !tombstone) {
    // The player's token, and whether the player is still there, are the
    // write's to check, in this order, in the same round trip.
    out.left_to_write = true;
    return out;
  }
  // A known key skipped the record above, so its tombstone has not been read yet. Only a
  // submission outside the time window gets here with one.
  if (key_was_known) tombstone = find_player(link, out.player).deleted;
  if (!registration) take_or_refuse(svc, "", out.player);
  if (!fresh || tombstone) {
    // A resend passes despite its age or the tombstone, so that the write can give the first
    // answer again. Otherwise the tombstone's refusal comes before the stale time's.
    bool resend = is_resend(link, owner, out.nonce, out.digest);
    if (!resend && tombstone) throw refusal{"unknown-player", "this player was deleted"};
    if (!resend)
      throw refusal{"stale-time", "\"time\" is more than 10 minutes from the service's clock"};
  }
  return out;
}

void finish_left_checks(service& svc, const signed_write& w) {
  // When check_signed_write already made these checks, making them again would charge the player a
  // second token.
  if (!w.left_to_write) return;
  take_or_refuse(svc, "", w.player);
  player_record record = find_player(svc.link(), w.player);
  if (!record.found || record.deleted) throw refusal{"unknown-player", "this player was deleted"};
}

}  // namespace rankd
