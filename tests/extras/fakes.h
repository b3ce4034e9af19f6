// Outside services as the extras tests see them: each records the calls made
// into it, and the test answers in the service's place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "extras/pet.h"
#include "extras/register_extras.h"
#include "game_fixture.h"
#include "letters/register_letters.h"
#include "platform/runtime/services.h"
#include "shell/register_shell.h"
#include "taxi/mencou.h"
#include "taxi/register.h"
#include "taxi/rideon.h"

namespace game::testing {

// Each request becomes one line of text that tests compare word for word, so a change of wording
// here breaks them. No request is answered: a test calls the stored listener itself.
class fake_ads : public engine::ads_service {
 public:
  std::vector<std::string> calls;
  // The listener from the latest call that carried one. The forms without a listener leave it as
  // it was.
  engine::ads_listener* listener = nullptr;
  std::vector<engine::ads_listener*> forgotten;

  void initialize(const std::string& id, bool test, engine::ads_listener* l) override {
    calls.push_back("initialize " + id + " test=" + (test ? "true" : "false"));
    listener = l;
  }
  // The suffix tells this form from the full one in the recorded calls.
  void initialize(const std::string& id) override {
    calls.push_back("initialize " + id + " short");
  }
  void load(const std::string& unit, engine::ads_listener* l) override {
    calls.push_back("load " + unit);
    listener = l;
  }
  void show(const std::string& unit, engine::ads_listener* l) override {
    calls.push_back("show " + unit);
    listener = l;
  }
  void show(const std::string& unit) override { calls.push_back("show " + unit + " nolistener"); }
  void forget(engine::ads_listener* l) override {
    forgotten.push_back(l);
    // Cleared only when the forgotten listener is the current one, so one component's removal does
    // not cut off another that registered later.
    if (listener == l) listener = nullptr;
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    // The swap hands over the lines and empties the record in one step, so each take() returns
    // just what was recorded since the one before.
    out.swap(calls);
    return out;
  }
};

// A flow stays open until the test calls complete(), which lets it look at the waiting state
// between request and answer.
class fake_review : public engine::review_service {
 public:
  std::vector<std::string> calls;
  std::shared_ptr<engine::async_op> pending;
  std::string launched_with;

  void create_manager() override { calls.push_back("create"); }
  std::shared_ptr<engine::async_op> request_flow() override {
    calls.push_back("request");
    // The caller and `pending` share one operation, so what complete() writes reaches the caller.
    // A later flow replaces `pending`, after which the earlier operation can no longer be finished
    // from here.
    return pending = std::make_shared<engine::async_op>();
  }
  std::shared_ptr<engine::async_op> launch_flow(const std::string& info) override {
    calls.push_back("launch");
    launched_with = info;
    return pending = std::make_shared<engine::async_op>();
  }
  void natural_break() override { ++breaks; }
  int breaks = 0;
  // Needs a flow to have been started, since `pending` is null until then. By default it reports
  // success, with an empty error. `done` is set last, once error and info are in place.
  void complete(const std::string& error = "", const std::string& info = "") {
    pending->error = error;
    pending->info = info;
    pending->done = true;
  }
};

class fake_ranking : public engine::ranking_service {
 public:
  struct sent {
    int board;
    std::int64_t score;
  };
  std::vector<sent> scores;
  // Set by the test. Asking for a name only counts in `asked` and does not change this, so the
  // player stays unnamed until the test says otherwise.
  bool named = false;
  int asked = 0;  // name dialogs opened
  void submit_and_show(int board, std::int64_t score) override { scores.push_back({board, score}); }
  bool player_named() const override { return named; }
  void change_player_name() override { ++asked; }
};

// The extras with the shell, over fake services.
class extras_test : public game_test::scene_test {
 protected:
  // The base goes first because the services are handed to `rt`. The runtime gets pointers to this
  // fixture's own members, so a test sees the calls directly in `ads`, `review` and `ranking`.
  void SetUp() override {
    scene_test::SetUp();
    rt->set_services(engine::services{&ads, &review, &ranking});
  }
  const engine::registry& classes() const override {
    return game_test::classes_of<&register_shell, &register_extras>();
  }
  fake_ads ads;
  fake_review review;
  fake_ranking ranking;
};

// The real scenes of the assets folder, over every game module's classes.
class real_scene_test : public game_test::runtime_test {
 protected:
  // Registers all four modules, since a real scene may use classes from any of them. Unlike
  // extras_test, this fixture sets no fake services.
  const engine::registry& classes() const override {
    return game_test::classes_of<&register_shell, &register_letters, &register_taxi,
                                 &register_extras>();
  }
};

}  // namespace game::testing
