// Recorded sessions as fixtures: each replays headless to the state it was
// recorded with, so a change that alters play shows up as a changed state,
// with the lines that changed.
//
//   replay_fixtures check NAME     replay NAME.rec; compare with NAME.state
//   replay_fixtures refresh        replay every fixture, write its .state, say what changed
//   replay_fixtures record [NAME]  play the session again with its bot, write NAME.rec and
//   NAME.state
//
// The sessions are played by small bots that look at the game and press what
// a player would (taps on buttons, keys), through the same window loop and
// recorder as a real window, at 60 frames a second.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "game_classes.h"
#include "platform/console/state_hash.h"
#include "platform/host/recording.h"
#include "platform/host/session.h"
#include "platform/host/window_loop.h"
#include "platform/present/null_presenter.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/runtime.h"
#include "platform/services/local_services.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

constexpr double frame_time = 0.016667;  // 1/60 s in whole microseconds, as a recorder keeps it

std::string assets_dir() {
  const char* env = std::getenv("ALIFTAXI_ASSETS");
  return env ? env : "assets";
}

// A player's hands: what it presses in this pass, and the releases that
// follow in the next.
class hands {
 public:
  explicit hands(runtime& rt) : rt(rt) {}
  runtime& rt;
  int pass = 0;      // passes since the session began
  int in_scene = 0;  // passes since the scene last changed
  int marked = -1;   // a bot's own mark: the pass something happened
  input_events ev;

  // Taps the centre of a shown, pressable button (by entity name); false when there is none.
  bool tap(const std::string& name) {
    for (entity* e : rt.entities_in_order())
      if (e->name() == name && e->button() && e->active() && e->button()->pressable) {
        tap_at(canvas_rect(*e).center());
        return true;
      }
    return false;
  }
  void tap_at(vec2 p) {
    ev.pointer = p;
    ev.pointer_down = ev.pointer_held = true;
    release_ = true;
  }
  void key(const std::string& k) {
    ev.keys_down.push_back(k);
    keys_up_.push_back(k);
  }
  // A class-wide integer or boolean of the game, by "class.field".
  std::int32_t shared(const std::string& name) const {
    const auto dot = name.find('.');
    const class_info* c = rt.classes().find(name.substr(0, dot));
    const field_info* f = c ? c->field(name.substr(dot + 1)) : nullptr;
    if (!f) throw std::runtime_error("no field " + name);
    const value v = f->get_shared(rt.class_values());
    if (const bool* b = std::get_if<bool>(&v)) return *b;
    return std::get<std::int32_t>(v);
  }
  entity* named(const std::string& n) const { return rt.find_by_name(n); }

  // The next pass: last pass's presses released.
  void next() {
    const vec2 at = ev.pointer;
    ev = {};
    ev.pointer = at;
    if (release_) ev.pointer_up = true;
    release_ = false;
    ev.keys_up.swap(keys_up_);
    keys_up_.clear();
    ++pass;
    if (rt.scene_name() != scene_)
      scene_ = rt.scene_name(), in_scene = 0;
    else
      ++in_scene;
  }

 private:
  bool release_ = false;
  std::vector<std::string> keys_up_;
  std::string scene_;
};

// A bot plays one pass: false once the session is over. It may throw when
// the game did not go where it should (a scene change broke the session).
using bot = std::function<bool(hands&)>;

// From the first screen to the title: the start button, and the
// how-to-play panel closed wherever it shows.
bool to_title(hands& h) {
  if (h.rt.scene_name() == "boot" && h.in_scene == 30) h.tap("StartButton");
  return h.rt.scene_name() != "boot";
}

void close_howto(hands& h) {
  if (h.in_scene % 40 == 20)
    for (entity* e : h.rt.entities_in_order())
      if (e->button() && e->active() && e->button()->pressable &&
          e->button()->binding == "howtoplay.close") {
        h.tap(e->name());
        return;
      }
}

// The letter shooter until the first wave is cleared: lane keys toward the
// next letter's row, and the repeat key now and then.
bool shooter_wave(hands& h) {
  if (!to_title(h)) return true;
  const std::string scene = h.rt.scene_name();
  if (scene == "title") {
    if (h.in_scene == 30) h.tap("card9comseanButton");
    return true;
  }
  if (scene != "mainstage")
    throw std::runtime_error("went to scene " + scene + " instead of the shooter");
  close_howto(h);
  if (h.shared("gamemanager.kananum2") >= 1 && h.marked < 0) h.marked = h.pass;
  if (h.marked >= 0) return h.pass - h.marked < 60;
  if (h.in_scene % 12 == 0) {
    const int next = h.shared("gamemanager.kananum") + 1;
    const entity* letter = h.named("t (" + std::to_string(next) + ")(Clone)");
    const entity* craft = h.named("player");
    if (letter && craft) {
      const float dy = letter->position().y - craft->position().y;
      if (dy > 0.6f)
        h.key("Up");
      else if (dy < -0.6f)
        h.key("Down");
    }
  }
  if (h.in_scene % 300 == 150) h.key("R");
  if (h.in_scene > 60 * 150) throw std::runtime_error("the first wave was not cleared in 150 s");
  return true;
}

// A shooter run to its end: the first wave cleared as above, then no more
// steering until the craft is brought down and the run keeps its score
// under "Time" (a ranking board's value, for the verifier's tests).
bool shooter_over(hands& h) {
  if (h.rt.scene_name() != "mainstage" || h.shared("gamemanager.kananum2") < 1) {
    if (h.rt.scene_name() == "mainstage") h.marked = -1;  // the wave bot's mark is not this bot's
    shooter_wave(h);
    return true;
  }
  if (h.shared("gamemanager.finishok") && h.marked < 0) h.marked = h.pass;
  if (h.marked >= 0) return h.pass - h.marked < 60;
  if (h.in_scene > 60 * 400) throw std::runtime_error("the run did not end in 400 s");
  return true;
}

// Asakusa by day: a triple jump and the fall back to the road, single jumps
// for passengers, then the run ended with its own button and two seconds of
// the result.
bool asakusa_fall(hands& h) {
  if (!to_title(h)) return true;
  const std::string scene = h.rt.scene_name();
  if (scene == "title") {
    if (h.in_scene == 30) h.tap("taxisseanButton");
    return true;
  }
  if (scene == "taxi") {
    if (h.in_scene == 30) h.tap("asakusaButton");
    return true;
  }
  if (scene != "asakusa")
    throw std::runtime_error("went to scene " + scene + " instead of Asakusa");
  close_howto(h);
  const int t = h.in_scene;
  if (t == 120 || t == 132 || t == 144) h.tap_at({640.0f, 420.0f});  // three jumps in the air
  if (t > 300 && t < 60 * 20 && t % 80 == 0) h.tap_at({640.0f, 420.0f});
  if (t == 60 * 22 && !h.tap("EndRunButton"))
    throw std::runtime_error("no End run button to press");
  if (h.shared("resultbutton.result") && h.marked < 0) h.marked = h.pass;
  if (h.marked >= 0) return h.pass - h.marked < 120;
  if (t > 60 * 30) throw std::runtime_error("the run did not end");
  return true;
}

// The pet fed three times from the portions in store, and the drops caught.
bool pet_feed(hands& h) {
  if (!to_title(h)) return true;
  const std::string scene = h.rt.scene_name();
  if (scene == "title") {
    if (h.in_scene == 30) h.tap("petseanButton");
    return true;
  }
  if (scene != "pet") throw std::runtime_error("went to scene " + scene + " instead of the pet");
  close_howto(h);
  if (h.in_scene == 60 || h.in_scene == 150 || h.in_scene == 240) {
    if (!h.tap("FeedButton")) throw std::runtime_error("no feed button to press");
  }
  return h.in_scene < 60 * 8;
}

struct fixture {
  const char* name;
  const char* what;  // the behaviour it shows, said when its state changes
  std::uint64_t seed;
  std::vector<std::pair<std::string, stored_value>> store;  // besides a first launch
  bot play;
};

const std::vector<fixture>& fixtures() {
  static const std::vector<fixture> all = {
      {"shooter_wave", "a letter shooter wave cleared", 7, {}, shooter_wave},
      {"shooter_over",
       "a letter shooter run to its end, its score kept as the best",
       11,
       {},
       shooter_over},
      {"asakusa_fall",
       "an Asakusa run with a triple jump and its fall, ended with End run",
       3,
       {},
       asakusa_fall},
      {"pet_feed", "the pet fed three times", 5, {{"petfood", std::int32_t{3}}}, pet_feed},
  };
  return all;
}

const fixture* find_fixture(const std::string& name) {
  for (const fixture& f : fixtures())
    if (name == f.name) return &f;
  return nullptr;
}

fs::path fresh_folder(const std::string& what) {
  const fs::path d =
      fs::temp_directory_path() / ("aliftaxi-fixture-" + what + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// The bot's session, recorded as a window would record it; the state it
// ended in.
std::vector<std::string> record(const fixture& f, const fs::path& rec_path) {
  std::vector<std::string> ended;
  const fs::path data = fresh_folder(f.name);
  auto quiet = [](const std::string&) {};
  {
    auto files = carried_files(data.string());
    local_services_options so;
    so.simulate = true;
    so.data_dir = data.string();
    so.ads.seed = f.seed;
    local_services services(so, quiet);
    runtime rt(game::game_classes(), {assets_dir(), f.seed});
    rt.set_log_sink(quiet);
    rt.set_store(open_store(data.string(), quiet));
    for (const auto& [k, v] : f.store) {
      if (const auto* i = std::get_if<std::int32_t>(&v))
        rt.store().set_int(k, *i);
      else
        rt.store().set_float(k, std::get<float>(v));
    }
    rt.store().commit();
    rt.set_services(services.interfaces());
    recording_writer writer;
    std::string error;
    if (!writer.open(rec_path.string(),
                     recording_start_of(f.seed, "boot", rt.store(), std::move(files)), error))
      throw std::runtime_error(error);
    std::vector<load_error> errors;
    if (!rt.load_scene_now("boot", errors)) throw std::runtime_error(errors.front().text());

    // The bot's hands stand where a window's events would come from.
    class bot_presenter final : public presenter {
     public:
      explicit bot_presenter(hands& h) : h_(h) {}
      void poll(input_events& ev) override { ev = h_.ev; }
      void draw(const frame_view&) override {}
      bool screenshot(const std::string&, std::string& e) override {
        e = "no pictures";
        return false;
      }
      bool has_window() const override { return false; }

     private:
      hands& h_;
    };
    hands h(rt);
    bot_presenter p(h);
    auto audio = make_null_audio();
    window_loop loop(rt, services, p, *audio, false);
    loop.record_into(&writer);
    for (;;) {
      h.next();
      if (!f.play(h)) break;
      loop.step(frame_time);
    }
    if (!writer.failed().empty()) throw std::runtime_error(writer.failed());
    ended = state_lines(rt);
    rt.set_services({});
  }
  fs::remove_all(data);
  return ended;
}

// The state lines a recording replays to.
std::vector<std::string> replayed_lines(const fs::path& rec_path) {
  recording rec;
  std::string error;
  if (!read_recording(rec_path.string(), rec, error)) throw std::runtime_error(error);
  std::string folder = make_replay_folder(rec.start, "", error);
  if (folder.empty()) throw std::runtime_error(error);
  std::vector<std::string> lines;
  replay_headless(
      game::game_classes(), assets_dir(), rec, folder, -1.0, nullptr, [](const std::string&) {},
      [&lines](runtime& rt, local_services&) {
        lines = state_lines(rt);
        return 0;
      });
  fs::remove_all(folder);
  return lines;
}

// NAME.state: "state HEX", then the lines the hash is taken over.
std::vector<std::string> read_state(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  std::string line;
  std::getline(in, line);  // the hash, checked by the lines themselves
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void write_state(const fs::path& p, const std::vector<std::string>& lines) {
  std::ofstream out(p);
  out << "state " << state_hash(lines) << '\n';
  for (const std::string& l : lines) out << l << '\n';
}

// What changed between two states, for a person: the lines only one of them
// has, in their order, at most `most` of each.
std::string changes(const std::vector<std::string>& was, const std::vector<std::string>& is,
                    std::size_t most = 30) {
  const std::multiset<std::string> a(was.begin(), was.end()), b(is.begin(), is.end());
  std::string out;
  auto side = [&](const std::vector<std::string>& lines, const std::multiset<std::string>& other,
                  const char* mark) {
    std::size_t n = 0, total = 0;
    std::map<std::string, std::size_t> seen;
    for (const std::string& l : lines) {
      if (++seen[l] <= other.count(l)) continue;
      if (n++ < most) out += std::string("  ") + mark + " " + l + "\n";
      ++total;
    }
    if (total > most)
      out += "  " + std::string(mark) + " ... " + std::to_string(total - most) + " more\n";
  };
  side(was, b, "-");
  side(is, a, "+");
  return out;
}

// Compares a fixture's replay with its state; prints what changed. True when the same.
bool compare(const fixture& f, const fs::path& dir, bool write) {
  const fs::path rec = dir / (std::string(f.name) + ".rec"),
                 state = dir / (std::string(f.name) + ".state");
  const auto is = replayed_lines(rec);
  const auto was = fs::exists(state) ? read_state(state) : std::vector<std::string>{};
  const bool same = state_hash(was) == state_hash(is);
  if (same) {
    std::cout << f.name << ": unchanged (" << f.what << "), state " << state_hash(is) << '\n';
  } else {
    std::cout << f.name << ": " << f.what << " now ends in another state: " << state_hash(was)
              << " -> " << state_hash(is) << '\n'
              << changes(was, is);
  }
  if (write) write_state(state, is);
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const fs::path dir = ALIFTAXI_REPLAY_FIXTURES;
  try {
    if (args.size() == 2 && args[0] == "check") {
      const fixture* f = find_fixture(args[1]);
      if (!f) throw std::runtime_error("no fixture " + args[1]);
      if (compare(*f, dir, false)) return 0;
      std::cout << "if the change is meant: scripts/refresh-replays\n";
      return 1;
    }
    if (args.size() == 1 && args[0] == "refresh") {
      for (const fixture& f : fixtures()) compare(f, dir, true);
      return 0;
    }
    if (!args.empty() && args[0] == "record" && args.size() <= 2) {
      fs::create_directories(dir);
      for (const fixture& f : fixtures()) {
        if (args.size() == 2 && args[1] != f.name) continue;
        const fs::path rec = dir / (std::string(f.name) + ".rec");
        const auto played = record(f, rec);
        std::cout << f.name << ": recorded " << fs::file_size(rec) << " bytes\n";
        // The replay must reach what the bot's own session reached.
        if (const auto replayed = replayed_lines(rec); replayed != played) {
          std::size_t k = 0;
          while (k < played.size() && k < replayed.size() && played[k] == replayed[k]) ++k;
          throw std::runtime_error(std::string(f.name) +
                                   ": the replay ends elsewhere than the session did, from line " +
                                   std::to_string(k + 1) + ":\n" + changes(played, replayed) +
                                   "  session: " + (k < played.size() ? played[k] : "(end)") +
                                   "\n  replay:  " + (k < replayed.size() ? replayed[k] : "(end)"));
        }
        compare(f, dir, true);
      }
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "replay_fixtures: " << e.what() << '\n';
    return 1;
  }
  std::cerr << "usage: replay_fixtures check NAME | refresh | record [NAME]\n";
  return 2;
}
