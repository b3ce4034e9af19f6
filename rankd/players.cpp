/*
 * Reads and writes players in Redis. Each write runs a script that gets the nonce's key, the
 * request's digest and a lifetime along with the change, and outcome_of turns the script's reply
 * into a write_outcome. Lookups are split into a command and a reader of its reply, so that they
 * can also travel in a pipeline. known_keys is the one piece of state held in memory, behind its
 * own mutex.
 */
#include "players.h"

#include <hiredis/hiredis.h>

#include <nlohmann/json.hpp>

#include "redis/scripts.h"
#include "service.h"
#include "signing.h"

namespace rankd {

write_outcome outcome_of(const reply& r) {
  write_outcome out;
  // A failed script throws, so a store error cannot be taken for an outcome. A word not listed
  // below leaves the default outcome.
  if (is_error(r)) throw std::runtime_error("a store script failed: " + text_of(r.get()));
  std::string what = text_of(element(r.get(), 0));
  if (what == "conflict") {
    out.kind = write_outcome::conflict;
  } else if (what == "done" || what == "replay") {
    out.kind = what == "done" ? write_outcome::done : write_outcome::replay;
    out.code = text_of(element(r.get(), 1));
    out.answer = text_of(element(r.get(), 2));
  } else if (what == "limited") {
    out.kind = write_outcome::limited;
    out.wait_ms = integer_of(element(r.get(), 1));
  }
  return out;
}

// The prefixes keep the nonces of players apart from those of keys being registered.
std::string player_owner(const std::string& id) { return "p:" + id; }
std::string key_owner(const std::string& public_key) { return "k:" + public_key; }

std::vector<std::string> find_player_command(const std::string& id) {
  return {"HMGET", player_key(id), "key", "deleted"};
}

player_record player_of(const reply& r) {
  player_record out;
  // HMGET answers two items even for a missing hash, with nil for absent fields, so a nil key
  // means no such player. Deletion is told by the field being there, whatever its value.
  if (size_of(r.get()) != 2 || element(r.get(), 0)->type != REDIS_REPLY_STRING) return out;
  out.found = true;
  out.public_key = text_of(element(r.get(), 0));
  out.deleted = element(r.get(), 1)->type == REDIS_REPLY_STRING;
  return out;
}

player_record find_player(redis_link& link, const std::string& id) {
  return player_of(link.command(find_player_command(id)));
}

std::optional<std::string> known_keys::find(const std::string& id) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = keys_.find(id);
  if (it == keys_.end()) return std::nullopt;
  // Returns a copy made under the lock, which stays valid if another thread clears the map.
  return it->second;
}

void known_keys::keep(const std::string& id, const std::string& public_key) {
  constexpr std::size_t most_kept = 200000;  // about 30 MB, then begun afresh
  std::lock_guard<std::mutex> hold(lock_);
  // Dropping everything costs only fresh lookups, as each key can be read from the store again.
  if (keys_.size() >= most_kept) keys_.clear();
  keys_[id] = public_key;
}

bool is_resend(redis_link& link, const std::string& owner, const std::string& nonce,
               const std::string& digest) {
  reply r = link.command({"HGET", nonce_key(owner, nonce), "digest"});
  // The same nonce with a different digest is another request, not a resend.
  return text_of(r.get()) == digest;
}

write_outcome register_player(redis_link& link, const std::string& digest, const std::string& nonce,
                              const std::string& public_key, const std::string& name,
                              long long now_ms) {
  // A new id is drawn on each call, even for a resend. It is not returned from here, so callers
  // must take the player's id from the outcome's answer.
  std::string id = random_hex(16);
  // Scripts see keys and arguments by position, so their order here has to change together with
  // the script.
  return outcome_of(link.script(
      scripts::register_player,
      {nonce_key(key_owner(public_key), nonce), public_key_index(public_key), player_key(id)},
      {digest, std::to_string(nonce_ttl_s), id, name, public_key, std::to_string(now_ms)}));
}

write_outcome rename_player(redis_link& link, const std::string& digest, const std::string& nonce,
                            const std::string& id, const std::string& name) {
  std::string answer = nlohmann::json{{"player_id", id}, {"name", name}}.dump();
  reply r =
      link.script(scripts::rename_player, {nonce_key(player_owner(id), nonce), player_key(id)},
                  {digest, std::to_string(nonce_ttl_s), name, answer});
  // A missing player gives the default outcome. An error reply does not match and goes on to
  // outcome_of, which throws.
  if (text_of(element(r.get(), 0)) == "gone") return write_outcome{};
  return outcome_of(r);
}

// The public key must be spelled as it was registered, because the index entry is found by it.
write_outcome delete_player(redis_link& link, const std::string& digest, const std::string& nonce,
                            const std::string& id, const std::string& public_key) {
  std::string answer = nlohmann::json{{"player_id", id}, {"deleted", true}}.dump();
  return outcome_of(link.script(
      scripts::delete_player,
      {nonce_key(player_owner(id), nonce), player_key(id), player_rows_key(id),
       public_key_index(public_key)},
      {digest, std::to_string(nonce_ttl_s), id, answer, std::to_string(tombstone_ttl_s)}));
}

}  // namespace rankd
