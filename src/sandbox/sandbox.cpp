/*
 * Implements four small components and registers them by name. Two of them, the spawner and the
 * timer, only start a repeating call in start() and do their work in that call; the counter reacts
 * to contacts and rewrites its label every frame, and the tap component waits for its op. Their
 * counters are plain members exposed through the registry, so a test or a scene can read what
 * happened.
 */
#include "sandbox/sandbox.h"

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "platform/runtime/registry.h"

namespace game {

void sandboxspawner::start() { invoke_repeating(&sandboxspawner::Spawn, first, interval); }

void sandboxspawner::Spawn() {
  // The repeating call is not cancelled at the limit; later runs just return here. With limit 2,
  // the third run and those after it spawn nothing.
  if (limit > 0 && spawned >= limit) return;
  // Only a successful spawn counts, so a failed one does not use up the limit.
  if (spawn(obj, owner().position(), 0.0f)) ++spawned;
}

void sandboxcounter::on_trigger(engine::entity& other) {
  ++count;
  // This total is shared by all counters, and reset() leaves it as it is.
  ++shared<sandboxcounter_state>().total;
  last = other.name();
}

void sandboxcounter::on_collision(engine::entity& other) {
  ++collisions;
  last = other.name();
}

void sandboxcounter::update() {
  // Written each frame, so the label also follows a reset().
  if (engine::entity* l = resolve(label)) l->set_text("Count:" + std::to_string(count));
}

void sandboxcounter::reset() {
  count = 0;
  collisions = 0;
  last.clear();
}

void sandboxtap::tap() {
  ++taps;
  rt().audio().effect("hit", "Hit");
}

void sandboxtimer::start() { invoke_repeating(&sandboxtimer::Tick, first, period); }

void sandboxtimer::Tick() {
  ++ticks;
  at = static_cast<float>(rt().now());
}

void sandboxtimer::freeze() { rt().set_speed(0.0f); }
void sandboxtimer::resume() { rt().set_speed(1.0f); }

void register_sandbox(engine::registry& r) {
  using engine::class_def;
  // Values the component only reads are registered with setting(), those it changes while running
  // with field().
  r.add(class_def<sandboxspawner>("sandboxspawner")
            .setting("obj", &sandboxspawner::obj)
            .setting("first", &sandboxspawner::first)
            .setting("interval", &sandboxspawner::interval)
            .setting("limit", &sandboxspawner::limit)
            .field("spawned", &sandboxspawner::spawned)
            .op("Spawn", &sandboxspawner::Spawn)
            .build());
  r.add(class_def<sandboxcounter>("sandboxcounter")
            .setting("label", &sandboxcounter::label)
            .field("count", &sandboxcounter::count)
            .field("collisions", &sandboxcounter::collisions)
            .field("last", &sandboxcounter::last)
            .shared("total", &sandboxcounter_state::total)
            .op("reset", &sandboxcounter::reset)
            .build());
  r.add(class_def<sandboxtap>("sandboxtap")
            .field("taps", &sandboxtap::taps)
            .op("tap", &sandboxtap::tap)
            .build());
  r.add(class_def<sandboxtimer>("sandboxtimer")
            .setting("first", &sandboxtimer::first)
            .setting("period", &sandboxtimer::period)
            .field("ticks", &sandboxtimer::ticks)
            .field("at", &sandboxtimer::at)
            .op("Tick", &sandboxtimer::Tick)
            .op("freeze", &sandboxtimer::freeze)
            .op("resume", &sandboxtimer::resume)
            .build());
}

}  // namespace game
