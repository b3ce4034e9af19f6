/*
 * Moves the player's craft between lanes and handles its contacts. The two presses change only the
 * shared playerposition, which moveablerange turns into a position on a fixed step. A hit raises
 * playerHit, which blocks both presses until a delayed call lowers it.
 */
#include "letters/craft.h"

#include <array>

#include "letters/gamemanager.h"
#include "platform/runtime/entity.h"
#include "shell/soundmanager.h"

namespace game {

namespace {

constexpr float craft_x = -7.0f;
constexpr std::array<float, lane_count> lane_y{3.6f, 2.4f, 1.2f, 0.0f, -1.2f, -2.4f, -3.6f};
// Subtracted and added back exactly, so the craft's own alpha returns as it was.
constexpr float blink_alpha = 120.0f;

}  // namespace

engine::vec2 lane_position(int lane) {
  // Lanes count from 1, and lane 1 is at y 3.6. A number out of range gives y 0, the same height
  // as lane 4.
  if (lane < 1 || lane > lane_count) return {craft_x, 0.0f};
  return {craft_x, lane_y[static_cast<std::size_t>(lane - 1)]};
}

void moveablerange::fixed_update() {
  const int lane = shared<gamemanager_state>().playerposition;
  // An invalid lane leaves the craft where it is, instead of using the fallback of lane_position.
  if (lane >= 1 && lane <= lane_count) owner().set_position(lane_position(lane));
}

void playerup::playerup1() {
  if (shared<gamemanager_state>().playerHit) return;
  // A higher lane number means a lower y: going from lane 1 to 2 takes y from 3.6 to 2.4.
  if (shared<gamemanager_state>().playerposition <= lane_count - 1)
    ++shared<gamemanager_state>().playerposition;
}

void playerdown::playerdown1() {
  if (shared<gamemanager_state>().playerHit) return;
  if (shared<gamemanager_state>().playerposition >= 2) --shared<gamemanager_state>().playerposition;
}

void itemanddamage::on_trigger(engine::entity& other) {
  if (other.tag() == "Item") {
    play_se(SEType::ItemGet, *this);
    ++shared<gamemanager_state>().bombCount;
  }
  if (other.tag() == "enemyShot") {
    play_se(SEType::HitMe, *this);
    shared<gamemanager_state>().playerHit = true;
    // Two blinks, then control returns at 1 s. Each dimming needs its matching restore, because
    // the shifts are relative.
    invoke(&itemanddamage::playercolor0, 0.01f);
    invoke(&itemanddamage::playercolor1, 0.3f);
    invoke(&itemanddamage::playercolor0, 0.6f);
    invoke(&itemanddamage::playercolor1, 0.9f);
    invoke(&itemanddamage::playerHit, 1.0f);
  }
}

void itemanddamage::shift_alpha(float by) {
  engine::rgba c = owner().color();
  // Not clamped here: alpha 100 goes to -20 and back to 100, while a clamp at 0 would bring it
  // back as 120.
  c.a += by;
  owner().set_color(c);
}

void itemanddamage::playercolor0() { shift_alpha(-blink_alpha); }
void itemanddamage::playercolor1() { shift_alpha(blink_alpha); }
void itemanddamage::playerHit() { shared<gamemanager_state>().playerHit = false; }

void playerhititem::on_trigger(engine::entity& other) {
  if (other.name() == "player") invoke(&playerhititem::destroy, 0.01f);
}

void playerhititem::destroy() { owner().remove(); }

void gameover::on_trigger(engine::entity& other) {
  if (other.tag() != "ground") return;
  stop_bgm(*this);
  play_se(SEType::GameOver, *this);
  shared<gamemanager_state>().finishok = true;
}

}  // namespace game
