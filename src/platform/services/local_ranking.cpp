#include "platform/services/local_ranking.h"

#include <algorithm>
#include <ctime>

#include "platform/base/utc_time.h"

namespace engine {

namespace {

std::string utc_now() {
  const std::tm tm = utc_time(std::time(nullptr));
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

constexpr double retry_every_seconds = 2.0;

}  // namespace

local_ranking::local_ranking(const std::string& data_dir,
                             std::function<void(const std::string&)> log, bool show_board)
    : log_(std::move(log)),
      show_board_(show_board),
      scores_(data_dir.empty() ? make_memory_ranking_store() : open_ranking_store(data_dir, log_)) {}

local_ranking::~local_ranking() { scores_->retry(); }

void local_ranking::tick(double real_seconds) {
  since_retry_ += real_seconds;
  if (since_retry_ < retry_every_seconds) return;
  since_retry_ = 0;
  scores_->retry();
}

void local_ranking::submit_and_show(int board, std::int64_t score) {
  const ranking_entry e = scores_->add(board, score, utc_now(), player_name());
  sent_.push_back(e);
  if (!show_board_) return;
  showing_ = true;
  shown_board_ = board;
  newest_ = e.id;
  rows_ = top(board, 10);
}

std::string local_ranking::player_name() const {
  const std::string chosen = scores_->player_name();
  return chosen.empty() ? default_player_name : chosen;
}

void local_ranking::change_player_name() {
  if (!show_board_) return;
  naming_ = true;
  typed_.start(player_name());
}

void local_ranking::name_chosen(const std::string& name) {
  naming_ = false;
  scores_->set_player_name(name);
  if (showing_) rows_ = top(shown_board_, 10);
}

std::vector<ranking_entry> local_ranking::top(int board, int n) const {
  return scores_->top(board, std::max(n, 0));
}

namespace {
constexpr screen_rect name_box{380, 200, 520, 300};
constexpr screen_rect name_field{name_box.x + 40, name_box.y + 100, 440, 64};
constexpr screen_rect name_ok{name_box.x + 60, name_box.y + 210, 180, 56};
constexpr screen_rect name_keep{name_box.x + 280, name_box.y + 210, 180, 56};
constexpr screen_rect board_box{340, 60, 600, 600};
constexpr screen_rect close_button{board_box.x + 200, board_box.y + board_box.h - 76, 200, 56};
}  // namespace

void local_ranking::draw_naming(frame_view& view) const {
  overlay_draw::panel(view, {0, 0, canvas_width, canvas_height}, {0, 0, 0, 0.6f}, 0.0f);
  overlay_draw::panel(view, name_box, {0.95f, 0.95f, 0.97f, 1.0f});
  overlay_draw::text(view, {name_box.x, name_box.y + 24, name_box.w, 48}, "Your name on the board", 32,
                     {0.1f, 0.1f, 0.15f, 1.0f});
  overlay_draw::panel(view, name_field, {1, 1, 1, 1}, 8.0f);
  overlay_draw::text(view, {name_field.x + 16, name_field.y + 8, name_field.w - 32, 48}, typed_.text() + "|",
                     30, {0.1f, 0.1f, 0.15f, 1.0f}, text_align::left);
  overlay_draw::button(view, name_ok, "OK");
  overlay_draw::button(view, name_keep, "Cancel");
}

void local_ranking::draw(frame_view& view) const {
  // A board up stays behind the name dialog.
  if (!showing_) {
    if (naming_) draw_naming(view);
    return;
  }
  overlay_draw::panel(view, {0, 0, canvas_width, canvas_height}, {0, 0, 0, 0.6f}, 0.0f);
  overlay_draw::panel(view, board_box, {0.12f, 0.14f, 0.22f, 1.0f});
  overlay_draw::text(view, {board_box.x, board_box.y + 16, board_box.w, 48},
                     "Ranking (board " + std::to_string(shown_board_) + ")", 36);
  float y = board_box.y + 80;
  int place = 1;
  for (const ranking_entry& r : rows_) {
    const bool newest = r.id == newest_;
    const rgba c = newest ? rgba{1.0f, 0.85f, 0.3f, 1.0f} : rgba{1, 1, 1, 1};
    overlay_draw::text(view, {board_box.x + 20, y, 50, 40}, std::to_string(place++) + ".", 28, c,
                       text_align::left);
    overlay_draw::text(view, {board_box.x + 70, y, 110, 40}, std::to_string(r.score), 28, c,
                       text_align::right);
    overlay_draw::text(view, {board_box.x + 200, y, 170, 40}, r.name, 24, c, text_align::left);
    overlay_draw::text(view, {board_box.x + 375, y, 160, 40}, r.date, 20, c, text_align::left);
    if (newest)
      overlay_draw::text(view, {board_box.x + 540, y, 60, 40}, "new", 22, c, text_align::left);
    y += 42;
  }
  overlay_draw::button(view, close_button, "Close");
  if (naming_) draw_naming(view);
}

void local_ranking::handle(const input_events& ev) {
  if (naming_) {
    typed_.type(ev.text);
    bool ok = ev.pointer_up && name_ok.contains(ev.pointer);
    bool keep = ev.back || (ev.pointer_up && name_keep.contains(ev.pointer));
    for (const std::string& key : ev.keys_down) {
      if (key == "Backspace") typed_.backspace();
      if (key == "Return" || key == "Keypad Enter") ok = true;
    }
    // Cancel keeps the name there was (Player at the first send): it is not asked again.
    if (ok) name_chosen(typed_.text());
    else if (keep) name_chosen(player_name());
    return;
  }
  if (showing_ && ev.pointer_up && close_button.contains(ev.pointer)) showing_ = false;
}

}  // namespace engine
