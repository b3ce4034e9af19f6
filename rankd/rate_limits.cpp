/*
 * Builds and runs the script that takes tokens from the address's and the player's buckets. Both
 * go into one call, so the script can charge both or neither. A bucket whose rate is not above 0,
 * or whose name is empty, is left out.
 */
#include "rate_limits.h"

#include "redis/scripts.h"

namespace rankd {

namespace {

std::string rate_text(double x) { return std::to_string(x); }

}  // namespace

// In Redis Cluster the part in braces picks the slot, so a player's bucket lies with the other
// keys tagged {p:ID}.
std::string address_limit_key(const std::string& address) { return "limit:{a:" + address + "}"; }
std::string player_limit_key(const std::string& player) { return "limit:{p:" + player + "}"; }

std::vector<std::string> take_token_command(redis_link& link, const settings& s,
                                            const std::string& address, const std::string& player) {
  std::vector<std::string> keys;
  std::vector<std::string> args;
  if (s.address_rate > 0 && !address.empty()) {
    keys.push_back(address_limit_key(address));
    args.push_back(rate_text(s.address_rate));
    // A bucket that held less than one token could never pay for a request, so a burst of 0.5 is
    // raised to 1.
    args.push_back(rate_text(std::max(1.0, s.address_burst)));
  }
  if (s.player_rate > 0 && !player.empty()) {
    keys.push_back(player_limit_key(player));
    args.push_back(rate_text(s.player_rate));
    args.push_back(rate_text(std::max(1.0, s.player_burst)));
  }
  if (keys.empty()) return {};
  return link.script_command(scripts::take_tokens, keys, args);
}

long long token_wait_ms(const reply& r) {
  if (is_error(r)) throw std::runtime_error("the limit script failed: " + text_of(r.get()));
  return integer_of(r.get());
}

long long take_token(redis_link& link, const settings& s, const std::string& address,
                     const std::string& player) {
  std::vector<std::string> command = take_token_command(link, s, address, player);
  // With no bucket to ask, Redis is not called and the wait is 0.
  if (command.empty()) return 0;
  return token_wait_ms(link.command(command));
}

}  // namespace rankd
