// Players as hashes (player:{p:ID}: name, public key, since), found by their
// public key through key:{k:KEY}. A deleted player leaves a tombstone for a
// while so that resends of its delete are answered as the first time.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "redis/connection.h"
#include "write_outcome.h"

namespace rankd {

struct player_record {
  bool found = false;
  bool deleted = false;
  std::string public_key;  // base64
};

player_record find_player(redis_link& link, const std::string& id);

// Players' public keys as found, by id. A player's key never changes, so a
// submission need not ask the store for it again; its script still checks
// that the player is there.
class known_keys {
 public:
  std::optional<std::string> find(const std::string& id);
  void keep(const std::string& id, const std::string& public_key);

 private:
  std::mutex lock_;
  std::unordered_map<std::string, std::string> keys_;
};
// The same as a command for a pipeline, and its reply read.
std::vector<std::string> find_player_command(const std::string& id);
player_record player_of(const reply& r);

write_outcome register_player(redis_link& link, const std::string& digest, const std::string& nonce,
                              const std::string& public_key, const std::string& name,
                              long long now_ms);
write_outcome rename_player(redis_link& link, const std::string& digest, const std::string& nonce,
                            const std::string& id, const std::string& name);
write_outcome delete_player(redis_link& link, const std::string& digest, const std::string& nonce,
                            const std::string& id, const std::string& public_key);

// Whether this nonce of this owner was already used with this digest (a resend).
bool is_resend(redis_link& link, const std::string& owner, const std::string& nonce,
               const std::string& digest);

// The owner part of a nonce's key: the player, or the key being registered.
std::string player_owner(const std::string& id);
std::string key_owner(const std::string& public_key);

}  // namespace rankd
