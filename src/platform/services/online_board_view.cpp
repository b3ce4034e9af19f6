/*
 * Draws the online ranking screen and turns pointer and key input into board changes, fetches and
 * the deletion call. board_ and window_ say what is shown; choose() sets both, restarts the wait
 * and asks for the rows, so draw() looks up the pair last asked for. Each draw reads the rows back
 * through fetched() and lets notice() decide between the online columns and one offline line,
 * which also moves the other two lists. While confirming_ is set, handle() gives all input to the
 * confirmation.
 */
#include "platform/services/online_board_view.h"

#include <algorithm>
#include <array>

#include "platform/base/boards.h"

namespace engine {

const std::vector<board_title>& online_board_titles() {
  // Built on the first call and kept to the program's end, so the returned reference stays good.
  // Its order is the one step_board() walks.
  static const std::vector<board_title> titles = {
      {"0", "Letters (board 0)"},
      {"shooter", "Letter shooter"},
      {"practice", "Practice"},
      {"asakusa", "Asakusa"},
      {"asakusanight", "Asakusa night"},
      {"shibakouen", "Shibakouen"},
      {"shibakouennight", "Shibakouen night"},
      {"ginza", "Ginza"},
      {"ginzanight", "Ginza night"},
      {"kabukityou", "Kabukityou"},
      {"kabukityounight", "Kabukityou night"},
      {"twael", "Final stage"},
  };
  return titles;
}

namespace {

struct window_tab {
  const char* window;
  const char* caption;
};
// `window` is the text handed to the service. choose() falls back to "all", so an entry of that
// name must stay for a board without windows to have a highlighted button.
constexpr std::array<window_tab, 3> windows = {
    {{"all", "All time"}, {"week", "Week"}, {"day", "Today"}}};

// Pressables are 85 px tall or more, text 23 px or more.
constexpr float press_h = 88.0f;
constexpr float text_px = 25.0f;
constexpr float line_h = 30.0f;
constexpr float head_px = 28.0f;

constexpr screen_rect prev_board{16, 12, 96, press_h};
constexpr screen_rect board_name{116, 12, 400, press_h};
constexpr screen_rect next_board{520, 12, 96, press_h};
// Buttons start at x 636, 848 and 1060; the third ends at 1260, inside the 1280 canvas. A fourth
// would not fit.
screen_rect window_button(std::size_t i) {
  return {636.0f + 212.0f * static_cast<float>(i), 12, 200, press_h};
}
constexpr screen_rect delete_button{16, 720 - press_h - 12, 520, press_h};
constexpr screen_rect close_button{1044, 720 - press_h - 12, 220, press_h};
// 12 + 88 + 12 = 112, just under the top row of buttons.
constexpr float content_top = 12 + press_h + 12;
constexpr float left_x = 24, left_w = 600;
constexpr float right_x = 656, right_w = 600;

constexpr screen_rect confirm_box{290, 170, 700, 380};
// Placed relative to the box, so moving it moves both: x 330 to 630 here and 650 to 950 for the
// other, in a box from 290 to 990.
constexpr screen_rect confirm_yes{confirm_box.x + 40, confirm_box.y + 260, 300, press_h};
constexpr screen_rect confirm_no{confirm_box.x + 360, confirm_box.y + 260, 300, press_h};

constexpr rgba ink{1, 1, 1, 1};
constexpr rgba own_ink{1.0f, 0.85f, 0.3f, 1.0f};
constexpr rgba quiet_ink{0.7f, 0.72f, 0.8f, 1.0f};
constexpr rgba warn_ink{1.0f, 0.75f, 0.45f, 1.0f};

// Board 0 is kept for all time only.
bool windowed(const std::string& board) {
  // A board find_board() does not know counts as one without windows, so choose() puts it on
  // "all".
  const board_info* b = find_board(board);
  return b && b->windows;
}

std::string title_of(const std::string& board) {
  for (const board_title& t : online_board_titles())
    if (board == t.board) return t.title;
  // An id outside the list is shown as it stands.
  return board;
}

std::string send_state_line(const ranking_service::online_send& s) {
  // A state without wording of its own here passes through as the service names it.
  if (s.state == "rejected") return s.reason.empty() ? "rejected" : "rejected: " + s.reason;
  if (s.state == "sent") return "checking";
  return s.state;
}

// Acts on release, and only the release point counts: a press begun elsewhere and let go here
// still presses.
bool pressed(const input_events& ev, screen_rect r) {
  return ev.pointer_up && r.contains(ev.pointer);
}

bool key(const input_events& ev, const char* name) {
  return std::find(ev.keys_down.begin(), ev.keys_down.end(), name) != ev.keys_down.end();
}

}  // namespace

void online_board_view::open(const std::string& board) {
  open_ = true;
  // Drops a confirmation left from before, so the screen never opens onto the delete question.
  confirming_ = false;
  choose(board, "all");
}

void online_board_view::choose(const std::string& board, const std::string& window) {
  board_ = board;
  // The fallback is stored: stepping from a "week" view across a board without windows leaves
  // "all" for the boards after it, as step_board() passes window_ on.
  window_ = windowed(board) ? window : "all";
  // Restarted with the fetch; otherwise a new board would inherit the old wait and could show as
  // offline at once.
  waited_ = 0.0;
  online_.fetch_online(board_, window_);
}

void online_board_view::step_board(int by) {
  const auto& all = online_board_titles();
  const int n = static_cast<int>(all.size());
  // A board not in the list counts as the first, so a step forward from it lands on the second.
  int at = 0;
  for (int i = 0; i < n; ++i)
    if (board_ == all[static_cast<std::size_t>(i)].board) at = i;
  // Adding n keeps the left side of % from going negative. With 12 boards, back from 0 gives 11 %
  // 12 = 11, and forward from 11 gives 24 % 12 = 0.
  choose(all[static_cast<std::size_t>((at + by + n) % n)].board, window_);
}

void online_board_view::tick(double real_seconds) {
  if (open_) waited_ += real_seconds;
}

bool online_board_view::fetched(std::vector<shown_row>& top, std::vector<shown_row>& around) const {
  ranking_service::online_rows got;
  // On false neither list is touched; draw() relies on this and goes on with its empty ones.
  if (!online_.online_board(board_, window_, got)) return false;
  const std::string me = online_.player_name();
  const auto shown = [&me](const std::vector<ranking_service::online_row>& rows) {
    std::vector<shown_row> out;
    // Own rows are told by name alone, compared with player_name() at the time of the call.
    for (const auto& r : rows) out.push_back({r.rank, r.name, r.value, r.verified, r.name == me});
    return out;
  };
  top = shown(got.top);
  around = shown(got.around);
  return true;
}

std::string online_board_view::notice() const {
  // Unreachable wins even when rows are at hand. Slowness counts only while there are none: with
  // no reply the line appears at 5 s, and rows arriving at 7 s take it away again.
  if (online_.online_unreachable()) return offline_line;
  std::vector<shown_row> top, around;
  if (!fetched(top, around) && waited_ >= slow_after_seconds) return offline_line;
  return "";
}

void online_board_view::handle(const input_events& ev) {
  if (!open_) return;
  // The return below keeps a press meant for the dialog from reaching the buttons under it. Back
  // only leaves the dialog here, not the screen.
  if (confirming_) {
    if (pressed(ev, confirm_yes)) {
      online_.delete_online_data();
      confirming_ = false;
    } else if (ev.back || pressed(ev, confirm_no)) {
      confirming_ = false;
    }
    return;
  }
  if (ev.back || pressed(ev, close_button)) {
    close();
    return;
  }
  // One chain, so at most one of these acts per call, and Left wins over Right. The delete
  // question cannot be raised while a deletion is running.
  if (pressed(ev, prev_board) || key(ev, "Left"))
    step_board(-1);
  else if (pressed(ev, next_board) || key(ev, "Right"))
    step_board(1);
  else if (pressed(ev, delete_button) && online_.delete_state() != "deleting")
    confirming_ = true;
  // Runs after the chain, so if a board step came in the same call, board_ is already the new
  // board.
  for (std::size_t i = 0; i < windows.size(); ++i)
    if (windowed(board_) && pressed(ev, window_button(i))) choose(board_, windows[i].window);
}

// Columns hang from both edges. With x 24 and w 600 the rank ends at 94, the name runs from 108 to
// 358, the value from 364 to 494, and the tag starts at 506.
void online_board_view::draw_rows(frame_view& view, float x, float y, float w,
                                  const std::vector<shown_row>& rows, int most) const {
  int drawn = 0;
  for (const shown_row& r : rows) {
    if (drawn++ >= most) break;
    // The player's colour wins over the unverified one; the tag below still tells the two apart.
    const rgba c = r.mine ? own_ink : r.verified ? ink : quiet_ink;
    const std::string rank = r.rank > 0 ? std::to_string(r.rank) + "." : "";
    overlay_draw::text(view, {x, y, 70, line_h}, rank, text_px, c, text_align::right);
    overlay_draw::text(view, {x + 84, y, w - 350, line_h}, r.name, text_px, c, text_align::left);
    overlay_draw::text(view, {x + w - 260, y, 130, line_h}, r.value, text_px, c, text_align::right);
    if (!r.verified)
      overlay_draw::text(view, {x + w - 118, y, 118, line_h}, "unverified", 23, quiet_ink,
                         text_align::left);
    y += line_h;
  }
}

void online_board_view::draw_confirm(frame_view& view) const {
  // A veil over the whole canvas dims the screen, so this has to be drawn after everything else.
  overlay_draw::panel(view, {0, 0, canvas_width, canvas_height}, {0, 0, 0, 0.6f}, 0.0f);
  overlay_draw::panel(view, confirm_box, {0.95f, 0.95f, 0.97f, 1.0f});
  const rgba dark{0.1f, 0.1f, 0.15f, 1.0f};
  overlay_draw::text(view, {confirm_box.x + 20, confirm_box.y + 40, confirm_box.w - 40, 48},
                     "Delete your online rows and name?", 32, dark);
  overlay_draw::text(view, {confirm_box.x + 20, confirm_box.y + 110, confirm_box.w - 40, 40},
                     "Every board forgets you. Your results on", 26, dark);
  overlay_draw::text(view, {confirm_box.x + 20, confirm_box.y + 150, confirm_box.w - 40, 40},
                     "this device stay.", 26, dark);
  overlay_draw::button(view, confirm_yes, "Delete");
  overlay_draw::button(view, confirm_no, "Keep");
}

void online_board_view::draw(frame_view& view) const {
  if (!open_) return;
  overlay_draw::panel(view, {0, 0, canvas_width, canvas_height}, {0.08f, 0.09f, 0.14f, 1.0f}, 0.0f);
  overlay_draw::button(view, prev_board, "<");
  overlay_draw::panel(view, board_name, {0.14f, 0.16f, 0.25f, 1.0f}, 12.0f);
  overlay_draw::text(view, board_name, title_of(board_), 32);
  overlay_draw::button(view, next_board, ">");
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const bool chosen = window_ == windows[i].window;
    const screen_rect r = window_button(i);
    // Four pixels larger on each side and drawn first, so a rim of it shows around the button.
    if (chosen) overlay_draw::panel(view, {r.x - 4, r.y - 4, r.w + 8, r.h + 8}, own_ink, 14.0f);
    // Without windows only the chosen button looks enabled, and handle() ignores presses on all
    // three.
    overlay_draw::button(view, r, windows[i].caption, windowed(board_) || chosen);
  }

  // Left: the online board, or the one line that says why it is not there.
  std::vector<shown_row> top, around;
  // Rows can be at hand while the notice is set, so the online part below goes by `line` and not
  // by `have`.
  const bool have = fetched(top, around);
  const std::string line = notice();
  float y = content_top;
  if (!line.empty()) {
    overlay_draw::text(view, {left_x, y, canvas_width - 2 * left_x, line_h + 6}, line, text_px,
                       warn_ink, text_align::left);
    y += line_h + 16;
  }
  // Both columns start here: y 112 online, or 112 + 30 + 16 = 158 under the offline line.
  const float columns_top = y;
  if (line.empty()) {
    overlay_draw::text(view, {left_x, y, left_w, line_h + 4}, "Online top 10", head_px, ink,
                       text_align::left);
    y += line_h + 6;
    if (!have) {
      overlay_draw::text(view, {left_x, y, left_w, line_h}, "Loading...", text_px, quiet_ink,
                         text_align::left);
    } else if (top.empty()) {
      overlay_draw::text(view, {left_x, y, left_w, line_h}, "No results yet", text_px, quiet_ink,
                         text_align::left);
    }
    draw_rows(view, left_x, y, left_w, top, 10);
    // Counted from ten full rows, not those drawn, so the second heading stays at 112 + 36 + 300 +
    // 8 = 456 however short the list is.
    y = columns_top + line_h + 6 + 10 * line_h + 8;
    if (!around.empty()) {
      overlay_draw::text(view, {left_x, y, left_w, line_h + 4}, "Around you", head_px, ink,
                         text_align::left);
      y += line_h + 6;
      draw_rows(view, left_x, y, left_w, around, 5);
    }
  }

  // Right: this device's rows and the sends.
  const float rx = line.empty() ? right_x : left_x;
  y = columns_top;
  overlay_draw::text(view, {rx, y, right_w, line_h + 4}, "On this device", head_px, ink,
                     text_align::left);
  y += line_h + 6;
  const std::vector<shown_row> device = device_rows_(board_);
  if (device.empty())
    overlay_draw::text(view, {rx, y, right_w, line_h}, "Nothing yet", text_px, quiet_ink,
                       text_align::left);
  draw_rows(view, rx, y, right_w, device, 5);
  // At least one line, for "Nothing yet", and at most the five drawn: no rows move y by 42, seven
  // rows by 162.
  y += static_cast<float>(std::max<std::size_t>(1, std::min<std::size_t>(device.size(), 5))) *
           line_h +
       12;

  // Offline, the device's rows take the left column and the sends the right.
  const float sx = right_x;
  // Back to the top of the right column, which the device rows have left free.
  if (!line.empty()) y = columns_top;
  overlay_draw::text(view, {sx, y, right_w, line_h + 4}, "Your sends", head_px, ink,
                     text_align::left);
  y += line_h + 6;
  const std::vector<ranking_service::online_send> sends = online_.online_sends();
  if (sends.empty())
    overlay_draw::text(view, {sx, y, right_w, line_h}, "None yet", text_px, quiet_ink,
                       text_align::left);
  // The newest fit; older ones scroll off the top.
  const std::size_t room = static_cast<std::size_t>((delete_button.y - 8 - y) / line_h);
  // Eleven sends with room for 8 start at index 3. The test keeps the unsigned subtraction from
  // wrapping when all fit.
  const std::size_t from = sends.size() > room ? sends.size() - room : 0;
  for (std::size_t i = from; i < sends.size(); ++i) {
    const ranking_service::online_send& s = sends[i];
    const rgba c = s.state == "rejected" ? warn_ink : s.state == "verified" ? ink : quiet_ink;
    overlay_draw::text(view, {sx, y, 200, line_h}, title_of(s.board), text_px, c, text_align::left);
    overlay_draw::text(view, {sx + 200, y, 100, line_h}, s.value, text_px, c, text_align::right);
    overlay_draw::text(view, {sx + 316, y, right_w - 316, line_h}, send_state_line(s), 23, c,
                       text_align::left);
    y += line_h;
  }

  const std::string del = online_.delete_state();
  overlay_draw::button(view, delete_button, "Delete my online data", del != "deleting");
  // rfind at position 0 tests for the prefix, whose 8 characters substr(8) cuts off. Any other
  // state says nothing.
  const std::string said = del == "deleting"               ? "Deleting..."
                           : del == "deleted"              ? "Your online rows and name are deleted"
                           : del.rfind("failed: ", 0) == 0 ? "Not deleted: " + del.substr(8)
                                                           : "";
  if (!said.empty())
    overlay_draw::text(
        view, {delete_button.x + delete_button.w + 16, delete_button.y, 480, delete_button.h}, said,
        23, warn_ink, text_align::left);
  overlay_draw::button(view, close_button, "Close");
  if (confirming_) draw_confirm(view);
}

}  // namespace engine
