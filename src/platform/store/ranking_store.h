// The ranking board's file, ranking.db, as a store of its own kind: opened,
// checked and set aside by the same rules as progress.db (one copy of the
// game writes it, a busy file is waited for, a damaged one or a table of
// another layout is moved aside and a fresh one starts). A score that
// cannot be written yet is kept and sent again at every later add() and
// retry() until it is written; top() lists it meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class data_folder;

struct ranking_row {
  int board = 0;
  std::int64_t score = 0;
  std::string date;  // UTC, "2026-12-23 07:30"
  std::string name;  // the player's name when it was sent
  // The row's id in the file, newer rows higher; a row not yet written has
  // a negative id (-1, -2, ... in the order they were added).
  std::int64_t id = 0;
};

inline constexpr const char* default_player_name = "Player";
inline constexpr std::size_t max_name_bytes = 48;

// A name as the board keeps it: control characters dropped, spaces at the
// ends trimmed, cut on a character boundary; the default when nothing is left.
std::string tidy_player_name(const std::string& name);

class ranking_store {
 public:
  virtual ~ranking_store() = default;
  // Keeps a score; returns its row (id negative while it waits to be
  // written). A score the board already holds adds nothing: its row is returned.
  virtual ranking_row add(int board, std::int64_t score, const std::string& date,
                          const std::string& name = default_player_name) = 0;
  // The name the player chose; empty until one is chosen.
  virtual std::string player_name() const = 0;
  // Keeps a new name (tidied) and puts it on every row: the board on the
  // device is the one player's. False when it could not be saved (it is
  // still used this session).
  virtual bool set_player_name(const std::string& name) = 0;
  // Writes the scores still waiting; true when none is left.
  virtual bool retry() = 0;
  // The best `n` of a board, best first, the newer of two equal scores first.
  virtual std::vector<ranking_row> top(int board, int n) const = 0;
  // "saving", or "memory: REASON" as the progress store says it.
  virtual std::string state() const = 0;
};

std::unique_ptr<ranking_store> make_memory_ranking_store();
std::unique_ptr<ranking_store> open_ranking_store(
    const std::shared_ptr<data_folder>& folder, const std::function<void(const std::string&)>& log);
// The same, opening the folder `data_dir` for itself.
std::unique_ptr<ranking_store> open_ranking_store(
    const std::string& data_dir, const std::function<void(const std::string&)>& log);

}  // namespace engine
