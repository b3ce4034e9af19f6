/*
 * Keeps the player's scores in a ranking store and, once go_online has set a client, sends them on
 * to the online service too. A score enters through submit_and_show, which stores it first and
 * then either hands it to the client and opens the online board, or puts up the on-device top ten.
 * One dialog, up while naming_ is set, serves both the player's name and the online address, and
 * addressing_ says which of the two is being typed. Input goes to that dialog first, then to the
 * online board, then to the device board. The tick drives the client, the online board and the
 * store's retries.
 */
#include "platform/services/local_ranking.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "platform/base/boards.h"
#include "platform/base/utc_time.h"
#include "platform/online/wire.h"

namespace engine {

namespace {

// The year comes first and the fields are zero padded, so a four-digit year gives 16 characters,
// well within buf.
std::string utc_now() {
  const std::tm tm = utc_time(std::time(nullptr));
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

constexpr double retry_every_seconds = 2.0;

}  // namespace

local_ranking::local_ranking(const std::string& data_dir,
                             std::function<void(const std::string&)> log, bool show_board,
                             bool open_when_used)
    : log_(std::move(log)), show_board_(show_board), data_dir_(data_dir) {
  // Called only for its effect of opening the store. It needs log_ and data_dir_, which are both
  // initialised by now.
  if (!open_when_used) scores();
}

// Const readers such as top can be the first use, so scores_ is mutable. Once made, the store is
// not replaced, and later calls return the same one.
ranking_store& local_ranking::scores() const {
  if (!scores_)
    scores_ = data_dir_.empty() ? make_memory_ranking_store() : open_ranking_store(data_dir_, log_);
  return *scores_;
}

local_ranking::~local_ranking() {
  if (scores_) scores_->retry();  // never opened: nothing to write
}

// Takes ownership of the client. An empty board0_run is allowed: submit_and_show then sends a
// default run_claim_out.
void local_ranking::go_online(std::unique_ptr<online_ranking> online,
                              std::function<run_claim_out()> board0_run) {
  online_ = std::move(online);
  board0_run_ = std::move(board0_run);
}

std::vector<ranking_service::online_send> local_ranking::online_sends() const {
  std::vector<online_send> out;
  if (!online_) return out;
  for (const outbox_record& r : online_->sends())
    out.push_back({r.board, r.value, send_state_text(r.state), r.reason});
  return out;
}

void local_ranking::fetch_online(const std::string& board, const std::string& window) {
  if (online_) online_->fetch(board, window);
}

// Returns false and leaves out untouched when there is no client or it has no rows for this board
// and window.
bool local_ranking::online_board(const std::string& board, const std::string& window,
                                 online_rows& out) const {
  const board_view* v = online_ ? online_->rows(board, window) : nullptr;
  if (!v) return false;
  out = {};
  // One loop copies both lists; comparing the address of the source list picks the matching
  // destination.
  for (const auto* from : {&v->top, &v->around}) {
    auto& to = from == &v->top ? out.top : out.around;
    for (const board_row& r : *from) to.push_back({r.rank, r.name, r.value, r.at, r.verified});
  }
  return true;
}

// The state goes from empty to "deleting", then to "deleted" or "failed: REASON". A second call
// while deleting is ignored, but after a failure the player may try again.
void local_ranking::delete_online_data() {
  if (!online_ || delete_state_ == "deleting") return;
  // Set before the call, so that a callback that runs at once has its result kept rather than
  // overwritten.
  delete_state_ = "deleting";
  online_->delete_my_data([this](bool ok, const std::string& reason) {
    delete_state_ = ok ? "deleted" : "failed: " + reason;
    if (!ok) log_("ranking: the online data was not deleted (" + reason + ")");
  });
}

void local_ranking::address_setting(std::string address,
                                    std::function<bool(const std::string&, std::string&)> keep) {
  address_ = std::move(address);
  keep_address_ = std::move(keep);
}

void local_ranking::change_online_address() {
  if (!show_board_ || !keep_address_) return;
  // Both flags go up together: naming_ shows the dialog and addressing_ points entry() at the
  // address text.
  naming_ = addressing_ = true;
  address_problem_.clear();
  typed_address_.start(address_);
}

void local_ranking::tick(double real_seconds) {
  if (online_) online_->tick(real_seconds);
  boards_.tick(real_seconds);
  since_retry_ += real_seconds;
  if (since_retry_ < retry_every_seconds) return;
  // Reset to zero rather than reduced by the interval, so a single long frame of 5 seconds leads
  // to one retry, not two.
  since_retry_ = 0;
  if (scores_) scores_->retry();
}

void local_ranking::submit_and_show(int board, std::int64_t score) {
  const ranking_entry e = scores().add(board, score, utc_now(), player_name());
  sent_.push_back(e);
  // With a client the on-device board is not raised: showing_, newest_ and rows_ keep their
  // values.
  if (online_) {
    online_->submit_board0(score, board0_run_ ? board0_run_() : run_claim_out{});
    show_online_board("0");
    return;
  }
  if (!show_board_) return;
  showing_ = true;
  shown_board_ = board;
  // The new row is marked by its id, not its score, so an older row with an equal score is not
  // marked as well.
  newest_ = e.id;
  rows_ = top(board, 10);
}

std::string local_ranking::player_name() const {
  const std::string chosen = scores().player_name();
  return chosen.empty() ? default_player_name : chosen;
}

void local_ranking::change_player_name() {
  if (!show_board_) return;
  naming_ = true;
  typed_.start(player_name());
}

// Takes the dialog's text, as an address while addressing_ is set and otherwise as a name. A
// rejected address returns with naming_ still set and the reason in address_problem_.
void local_ranking::name_chosen(const std::string& name) {
  if (addressing_) {
    // Spaces at the ends are dropped; empty is off.
    const auto first = name.find_first_not_of(' ');
    // For two spaces, "abc" and two more spaces, first is 2 and the last non-space is 4, so 4 - 2
    // + 1 = 3 characters are taken. Text of spaces alone finds no first and becomes empty.
    const std::string url = first == std::string::npos
                                ? ""
                                : name.substr(first, name.find_last_not_of(' ') - first + 1);
    std::string why;
    if (!url.empty() && !wire::valid_service_url(url, why)) {
      address_problem_ = "Not an address: " + why;
      return;  // the dialog stays up
    }
    // address_ changes only after keep_address_ accepts the value, so the setting shown matches
    // the one kept.
    if (!keep_address_(url, why)) {
      address_problem_ = "Cannot be kept: " + why;
      return;
    }
    address_ = url;
    naming_ = addressing_ = false;
    return;
  }
  naming_ = false;
  scores().set_player_name(name);
  // Read back through player_name() so that an empty name goes out as the default one.
  if (online_) online_->rename(player_name());
  // rows_ holds copies, so a board already up must be read again to show the new name.
  if (showing_) rows_ = top(shown_board_, 10);
}

void local_ranking::show_online_board(const std::string& board) {
  if (!online()) return;
  if (show_board_)
    boards_.open(board);
  else
    fetch_online(board, "all");
}

// Board 0's rows are the on-device board's; another board's are the sends
// this device made to it.
std::vector<shown_row> local_ranking::device_rows(const std::string& board) const {
  std::vector<shown_row> out;
  if (board == "0") {
    for (const ranking_entry& r : top(0, 5))
      out.push_back({0, r.name, std::to_string(r.score), true, true});
    return out;
  }
  std::vector<online_send> mine;
  for (const online_send& s : online_sends())
    if (s.board == board) mine.push_back(s);
  // A board that find_board does not know is ranked highest first.
  const board_info* b = find_board(board);
  const bool lower_first = b && b->lower_first;
  // Values are text, so they are compared as numbers: as text "10" would sort before "9". The
  // stable sort leaves equal values in the order online_sends gave them.
  std::stable_sort(mine.begin(), mine.end(),
                   [lower_first](const online_send& a, const online_send& c) {
                     const double x = std::strtod(a.value.c_str(), nullptr),
                                  y = std::strtod(c.value.c_str(), nullptr);
                     return lower_first ? x < y : x > y;
                   });
  for (const online_send& s : mine)
    out.push_back({0, player_name(), s.value, s.state == "verified", true});
  return out;
}

// A negative n is treated as zero.
std::vector<ranking_entry> local_ranking::top(int board, int n) const {
  return scores().top(board, std::max(n, 0));
}

namespace {
// Drawing and hit testing share these rectangles, so a button moved here moves its touch area too.
// OK spans x 440 to 620 and Cancel 660 to 840.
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
  overlay_draw::text(view, {name_box.x, name_box.y + 24, name_box.w, 48},
                     addressing_ ? "Online ranking address (empty: off)" : "Your name on the board",
                     addressing_ ? 26 : 32, {0.1f, 0.1f, 0.15f, 1.0f});
  if (!address_problem_.empty())
    overlay_draw::text(view, {name_box.x, name_box.y + 64, name_box.w, 32}, address_problem_, 18,
                       {0.7f, 0.1f, 0.1f, 1.0f});
  overlay_draw::panel(view, name_field, {1, 1, 1, 1}, 8.0f);
  overlay_draw::text(view, {name_field.x + 16, name_field.y + 8, name_field.w - 32, 48},
                     entry().text() + "|", 30, {0.1f, 0.1f, 0.15f, 1.0f}, text_align::left);
  overlay_draw::button(view, name_ok, "OK");
  overlay_draw::button(view, name_keep, "Cancel");
}

// Layers are painted back to front, so the name dialog comes last, over whichever board is up. The
// online board hides the device board while it is active.
void local_ranking::draw(frame_view& view) const {
  if (boards_.active()) {
    boards_.draw(view);
    if (naming_) draw_naming(view);
    return;
  }
  // A board up stays behind the name dialog.
  if (!showing_) {
    if (naming_) draw_naming(view);
    return;
  }
  overlay_draw::panel(view, {0, 0, canvas_width, canvas_height}, {0, 0, 0, 0.6f}, 0.0f);
  overlay_draw::panel(view, board_box, {0.12f, 0.14f, 0.22f, 1.0f});
  overlay_draw::text(view, {board_box.x, board_box.y + 16, board_box.w, 48},
                     "Ranking (board " + std::to_string(shown_board_) + ")", 36);
  // Rows start at y 140 and step by 42, so the tenth runs from 518 to 558 and clears the Close
  // button, which begins at 584. More than ten rows would need a new layout.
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

// While the dialog is up it takes all input, and the board behind it sees none.
void local_ranking::handle(const input_events& ev) {
  if (naming_) {
    // Typed text is added before the keys are looked at, so Return in the same frame accepts the
    // text with it.
    entry().type(ev.text);
    bool ok = ev.pointer_up && name_ok.contains(ev.pointer);
    bool keep = ev.back || (ev.pointer_up && name_keep.contains(ev.pointer));
    for (const std::string& key : ev.keys_down) {
      if (key == "Backspace") entry().backspace();
      if (key == "Return" || key == "Keypad Enter") ok = true;
    }
    // Cancel keeps the name there was (Player at the first send): it is not asked again.
    if (ok)
      name_chosen(entry().text());
    else if (keep && addressing_)
      naming_ = addressing_ = false;
    else if (keep)
      name_chosen(player_name());
    return;
  }
  if (boards_.active())
    boards_.handle(ev);
  else if (showing_ && ev.pointer_up && close_button.contains(ev.pointer))
    showing_ = false;
}

}  // namespace engine
