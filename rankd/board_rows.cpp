/*
 * Turns the reply of one script call into the JSON of a board read. Both readers pass the verified
 * key before the unverified one, then the reading direction and a mode with its arguments, and
 * rows_of converts either reply.
 */
#include "board_rows.h"

#include "redis/scripts.h"

namespace rankd {

namespace {

nlohmann::json rows_of(const board_def& b, const reply& r) {
  if (is_error(r)) throw std::runtime_error("reading a board failed: " + text_of(r.get()));
  nlohmann::json rows = nlohmann::json::array();
  // The reply gives just the first row's rank; later ranks are counted up from it.
  long long rank = integer_of(element(r.get(), 0));
  const redisReply* list = element(r.get(), 1);
  for (std::size_t i = 0; i < size_of(list); ++i, ++rank) {
    const redisReply* row = element(list, i);
    auto member = parse_row_member(b, text_of(element(row, 1)));
    // A skipped row still uses up its rank: if the first rank is 4 and the second row does not
    // parse, the ranks shown are 4 and 6.
    if (!member) continue;
    rows.push_back({{"rank", rank},
                    {"name", text_of(element(row, 3))},
                    {"value", value_json(b, text_of(element(row, 2)))},
                    {"at", member->at_ms / 1000},
                    {"verified", integer_of(element(row, 0)) == 1}});
  }
  return nlohmann::json{{"rows", rows}};
}

}  // namespace

nlohmann::json top_rows(redis_link& link, const board_def& b, const std::string& tag, int n) {
  return rows_of(b,
                 link.script(scripts::read_rows, {rows_key(b, true, tag), rows_key(b, false, tag)},
                             {b.higher_first ? "hi" : "lo", "top", std::to_string(n)}));
}

nlohmann::json rows_around(redis_link& link, const board_def& b, const std::string& tag,
                           const std::string& player, int k) {
  return rows_of(b,
                 link.script(scripts::read_rows, {rows_key(b, true, tag), rows_key(b, false, tag)},
                             {b.higher_first ? "hi" : "lo", "around", player, std::to_string(k)}));
}

}  // namespace rankd
