#include "platform/services/local_ranking.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace engine {

namespace {

std::string utc_now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

// A prepared statement that finalises itself.
struct statement {
  sqlite3_stmt* s = nullptr;
  statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
  ~statement() { sqlite3_finalize(s); }
  statement(const statement&) = delete;
  statement& operator=(const statement&) = delete;
};

}  // namespace

local_ranking::local_ranking(const std::string& data_dir,
                             std::function<void(const std::string&)> log, bool show_board)
    : log_(std::move(log)), show_board_(show_board) {
  if (data_dir.empty()) return;
  const std::string path = (std::filesystem::path(data_dir) / "ranking.db").string();
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
          SQLITE_OK ||
      sqlite3_exec(db_,
                   "CREATE TABLE IF NOT EXISTS scores (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "board INTEGER NOT NULL, score INTEGER NOT NULL, date TEXT NOT NULL)",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    // The file is left as it is: nothing of it is lost, this session's scores stay in memory.
    say("ranking board: cannot use " + path + " (" + (db_ ? sqlite3_errmsg(db_) : "out of memory") +
        "); scores of this session are kept in memory only");
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

local_ranking::~local_ranking() { sqlite3_close(db_); }

void local_ranking::say(const std::string& line) const {
  if (log_) log_(line);
}

void local_ranking::submit_and_show(int board, std::int64_t score) {
  ranking_entry e{board, score, utc_now(), -static_cast<std::int64_t>(sent_.size() + 1)};
  if (db_) {
    statement st(db_, "INSERT INTO scores (board, score, date) VALUES (?, ?, ?)");
    if (st.s && sqlite3_bind_int(st.s, 1, board) == SQLITE_OK &&
        sqlite3_bind_int64(st.s, 2, score) == SQLITE_OK &&
        sqlite3_bind_text(st.s, 3, e.date.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(st.s) == SQLITE_DONE) {
      e.id = sqlite3_last_insert_rowid(db_);
    } else {
      say("ranking board: the score " + std::to_string(score) + " could not be written (" +
          sqlite3_errmsg(db_) + ")");
    }
  }
  sent_.push_back(e);
  if (!show_board_) return;
  showing_ = true;
  shown_board_ = board;
  newest_ = e.id;
  rows_ = top(board, 10);
  // A score the file refused still shows among this session's.
  if (e.id < 0 && std::none_of(rows_.begin(), rows_.end(),
                               [&](const ranking_entry& r) { return r.id == e.id; })) {
    rows_.push_back(e);
    std::stable_sort(
        rows_.begin(), rows_.end(),
        [](const ranking_entry& a, const ranking_entry& b) { return a.score > b.score; });
    if (rows_.size() > 10) rows_.resize(10);
  }
}

std::vector<ranking_entry> local_ranking::top(int board, int n) const {
  std::vector<ranking_entry> out;
  if (db_) {
    statement st(
        db_,
        "SELECT id, score, date FROM scores WHERE board = ? ORDER BY score DESC, id DESC LIMIT ?");
    if (st.s && sqlite3_bind_int(st.s, 1, board) == SQLITE_OK &&
        sqlite3_bind_int(st.s, 2, n) == SQLITE_OK) {
      int rc;
      while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        const auto* date = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 2));
        out.push_back({board, sqlite3_column_int64(st.s, 1), date ? date : "",
                       sqlite3_column_int64(st.s, 0)});
      }
      if (rc == SQLITE_DONE) return out;
      say(std::string("ranking board: cannot read the board (") + sqlite3_errmsg(db_) + ")");
      out.clear();
    }
  }
  for (const ranking_entry& e : sent_)
    if (e.board == board) out.push_back(e);
  std::stable_sort(out.begin(), out.end(), [](const ranking_entry& a, const ranking_entry& b) {
    return a.score != b.score ? a.score > b.score : a.id > b.id;
  });
  if (out.size() > static_cast<std::size_t>(std::max(n, 0)))
    out.resize(static_cast<std::size_t>(std::max(n, 0)));
  return out;
}

namespace {
constexpr canvas_rect board_box{340, 60, 600, 600};
constexpr canvas_rect close_button{board_box.x + 200, board_box.y + board_box.h - 76, 200, 56};
}  // namespace

void local_ranking::draw(frame_view& view) const {
  if (!showing_) return;
  overlay_draw::panel(view, {0, 0, canvas_width, canvas_height}, {0, 0, 0, 0.6f}, 0.0f);
  overlay_draw::panel(view, board_box, {0.12f, 0.14f, 0.22f, 1.0f});
  overlay_draw::text(view, {board_box.x, board_box.y + 16, board_box.w, 48},
                     "Ranking (board " + std::to_string(shown_board_) + ")", 36);
  float y = board_box.y + 80;
  int place = 1;
  for (const ranking_entry& r : rows_) {
    const bool newest = r.id == newest_;
    const rgba c = newest ? rgba{1.0f, 0.85f, 0.3f, 1.0f} : rgba{1, 1, 1, 1};
    overlay_draw::text(view, {board_box.x + 30, y, 60, 40}, std::to_string(place++) + ".", 28, c,
                       label::align::left);
    overlay_draw::text(view, {board_box.x + 90, y, 180, 40}, std::to_string(r.score), 28, c,
                       label::align::right);
    overlay_draw::text(view, {board_box.x + 300, y, 220, 40}, r.date, 22, c, label::align::left);
    if (newest)
      overlay_draw::text(view, {board_box.x + 510, y, 80, 40}, "new", 22, c, label::align::left);
    y += 42;
  }
  overlay_draw::button(view, close_button, "Close");
}

void local_ranking::handle(const input_events& ev) {
  if (showing_ && ev.pointer_up && close_button.contains(ev.pointer)) showing_ = false;
}

}  // namespace engine
