// The runtime's rooms, each owning its state: entities and removal; the
// physics glue; the schedule of calls, routines, starts and phase lists;
// input and buttons; the scene being built and swapped. A room's fields are its own: what the other
// rooms only read is public, the rest is private and changed through the
// room's functions. Work that spans rooms (removal, waking, building and
// swapping the scene) is runtime::impl's; runtime.cpp composes it all into the
// frame. Each room's functions live in the file named after it.
#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/runtime/scene_loader.h"

namespace engine {

// `v` turned by `degrees` counter-clockwise.
inline vec2 rotate(vec2 v, float degrees) {
  float r = degrees * 3.14159265358979f / 180.0f;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

struct world_transform {
  vec2 position;
  float rotation = 0.0f;  // degrees
  vec2 scale{1.0f, 1.0f};
};

struct runtime::impl {
  // Entities and removal (entities.cpp): slots with generations, scene order,
  // and the entities waiting to be removed after the current phase.
  class entity_room {
   public:
    struct slot {
      std::unique_ptr<entity> e;
      std::uint32_t generation = 1;
      bool owns_body = false;   // the body in physics_body_ was made for this entity
      bool moved = false;       // moved by game code since the last physics step
      bool slept = false;       // its body was asleep after the last physics step
      bool blend = false;       // drawn between drawn_from and where the last step put it
      vec2 drawn_from;          // its world position before the last physics step
      double opened_at = -1e9;  // real time it was last shown during a scene (not by a load)
    };
    // Live entities in scene order: every room reads it, only this one changes it.
    std::vector<entity*> order;
    // Changes whenever an entity is made or marked for removal, so answers
    // that depend only on which entities and components live can be kept.
    std::uint64_t roster = 0;
    // first_component's answers (null too) as of a roster.
    struct first_of {
      std::uint64_t roster;
      component* found;
    };
    std::unordered_map<std::string, first_of> firsts;

    entity* create(runtime& rt, entity* parent);
    entity* find(entity_handle h) const;
    slot& slot_of(const entity& e) { return slots_[e.handle().index]; }
    const slot& slot_of(const entity& e) const { return slots_[e.handle().index]; }
    void subtree(entity& root, std::vector<entity*>& out) const;
    void set_world(entity& e, vec2 world, bool moved);
    // Game code moved `e` and what hangs below it: bodies follow before the
    // next step, and they are drawn where it put them.
    void mark_moved(entity& e);
    // The live entities moved by game code since the last call, in scene
    // order, put in `out`; their moved marks are cleared.
    std::vector<entity*>& take_moved(std::vector<entity*>& out);
    // `all` (an entity and its subtree, all of them `going`) leave the scene
    // order; their slots get a new generation and are free for others.
    void release(const std::vector<entity*>& all, const std::unordered_set<const entity*>& going);
    // The scene's physics world is gone: no entity has a body any more.
    void forget_bodies();

    void ask_removal(entity_handle h) { pending_removal_.push_back(h); }
    bool removals_pending() const { return !pending_removal_.empty(); }
    std::vector<entity_handle> take_removals();
    void forget_removals() { pending_removal_.clear(); }
    void forget_gone_removals();

   private:
    std::vector<slot> slots_;
    std::vector<std::uint32_t> free_slots_;
    std::uint64_t next_order_ = 1;
    std::vector<entity_handle> pending_removal_;
    std::vector<entity_handle> moved_;  // marked moved, in the order marked
  };

  // Physics glue (physics_glue.cpp): the scene's world, the bodies and
  // colliders made for entities, the world stepped with entities and bodies
  // following each other, and contacts delivered. What a body did in the
  // last step is kept in its entity's slot, where the view reads it.
  class physics_room {
   public:
    physics_world* world() const { return world_.get(); }
    void open(float scale, vec2 gravity) { world_ = make_physics_world(scale, gravity); }
    void close() {
      world_.reset();
      restless_.clear();
    }
    // Bodies for the entities `made` that have one, their colliders on the
    // nearest body above them (or a static body of their own).
    void attach(runtime& rt, const std::vector<entity*>& made);
    // The body `e` owns, or the colliders it put on a body above it, take part or not.
    void enable(const entity& e, bool owns_body, bool on);
    // `all` (all of them `going`) leave the world: their bodies, and the
    // colliders they put on a body that stays.
    void take_out(const entity_room& entities, const std::vector<entity*>& all,
                  const std::unordered_set<const entity*>& going);
    // One step of the world: moved bodies follow their entities, the world
    // steps, entities follow their bodies, contacts are delivered.
    void step(runtime& rt);
    static void deliver(runtime& rt, entity_handle a, entity_handle b, bool trigger);

   private:
    std::unique_ptr<physics_world> world_;
    // Entities with a moving body not yet seen asleep after two steps running
    // (or hidden before they were): with the bodies awake now, the only ones
    // a step's end looks at.
    std::vector<entity_handle> restless_;
    std::vector<entity_handle> awake_;  // scratch, kept for its capacity
    std::vector<entity*> scratch_;
  };

  // The schedule (schedule.cpp): delayed and repeating calls, routines, the
  // components waiting for their start, and the lists each phase steps.
  class schedule_room {
   public:
    // The components each phase steps (phase_list), kept until something
    // they depend on changes: a start, an entity shown or hidden, a removal,
    // a scene swap.
    std::optional<std::mt19937_64> shuffle;
    std::uint64_t structure = 0;
    std::uint64_t listed_at[2] = {~0ull, ~0ull};
    std::vector<component*> listed[2];
    void structure_changed() { ++structure; }

    std::uint64_t next_ticket() { return next_ticket_++; }  // start order of components
    // Queues `op` of `c`, due `first` seconds from now and then every
    // `period` when one is given; an unknown operation is logged, naming `who`.
    void queue_call(runtime& rt, const char* who, component& c, const std::string& op, float first,
                    std::optional<float> period);
    void queue_removal(entity_handle owner, double due);
    void add_routine(entity_handle owner, std::unique_ptr<routine> r,
                     std::shared_ptr<async_op> wait);
    void woke(entity_handle owner, std::size_t place) {
      pending_starts_.emplace_back(owner, place);
    }
    // Calls and routines of entities that are gone.
    void forget_gone(const runtime& rt);

    void run_fixed_updates(runtime& rt);
    void run_updates(runtime& rt);
    void run_calls(runtime& rt);
    void run_starts(runtime& rt);
    void run_routines(runtime& rt);

   private:
    // A delayed or repeating call, or a delayed removal: small and plain, as
    // the heap moves calls about on every push and pop.
    struct call {
      entity_handle owner;
      component* target = nullptr;
      const op_info* op = nullptr;  // of target's class; class infos live as long as the registry
      double due = 0.0;
      double period = 0.0;
      bool repeating = false;
      bool removal = false;
      std::uint64_t seq = 0;
    };
    struct running {
      entity_handle owner;
      std::unique_ptr<routine> r;
      std::shared_ptr<async_op> wait;
    };
    // Soonest due first; calls due together in the order they were made.
    // (An object, not a function, so the heap's comparisons are inlined.)
    struct later_first_t {
      bool operator()(const call& a, const call& b) const {
        return a.due != b.due ? a.due > b.due : a.seq > b.seq;
      }
    };
    static constexpr later_first_t later_first{};
    void push(const call& c);

    std::uint64_t next_ticket_ = 1;
    std::uint64_t next_seq_ = 1;  // order of calls
    // A heap by due time (later_first), so a frame looks only at the calls
    // that fall due. Calls of removed entities are dropped when they come
    // up, or in one sweep once removals have made many of them.
    std::vector<call> calls_;
    std::size_t removals_since_sweep_ = 0;
    std::vector<running> routines_;
    // Components woken and not yet started, by entity and place on it.
    std::vector<std::pair<entity_handle, std::size_t>> pending_starts_;
  };

  // Input and buttons (buttons.cpp): the input for the next frame, the
  // button the keys and controllers are on, and what a tap or key presses.
  class input_room {
   public:
    void set(const input_events& ev) {
      events_ = ev;
      waiting_ = true;
    }
    // Real seconds of frames run since the runtime began (each clamped).
    double real_now() const { return real_now_; }
    void add_real_time(double real_dt);
    entity_handle focus() const { return focus_; }
    void set_focus(entity_handle h) { focus_ = h; }
    // The pointer as the window gave it, and as game code sees it.
    const pointer_state& pointer() const { return pointer_; }
    const pointer_state& game_pointer() const { return game_pointer_; }
    // The input set for this frame goes in: pointers, buttons, keys, focus, back.
    void apply(runtime& rt);
    // The shown, pressable button under canvas point `p`, drawn on top.
    entity* button_at(const runtime& rt, vec2 p) const;
    // Sets the button's target from its binding ("class.op").
    static void resolve_button(const runtime& rt, entity& e);
    static component* find_bound(const runtime& rt, const entity& e, const std::string& cls);

   private:
    input_events events_;
    pointer_state pointer_;
    pointer_state game_pointer_;
    bool waiting_ = false;            // set since the last frame
    entity_handle focus_;             // the button keys and controllers are on, if any
    bool return_is_pointer_ = false;  // Return, with nothing focused, holds the pointer down
    bool on_button_ = false;          // the pointer went down on a button and is not up yet
    double real_now_ = 0.0;
  };

  // Scene building and swap (scene_build.cpp): the library of scenes, the
  // templates of the scene in place and a load waiting for the frame's end.
  class scene_room {
   public:
    scene_room(const registry& classes, const std::string& assets_dir)
        : library_(classes, assets_dir) {}
    scene_library& library() { return library_; }
    const scene_library& library() const { return library_; }
    // A template of the scene in place; null when it has none of that name.
    std::shared_ptr<const blueprint_entity> template_named(const std::string& name) const;
    void use_templates(const template_set& t) { templates_ = t; }
    // The scene in place: its name and settings.
    const std::string& name() const { return name_; }
    const scene_settings& settings() const { return settings_; }
    scene_settings& settings() { return settings_; }
    void set_current(const std::string& name, const scene_settings& s) {
      name_ = name;
      settings_ = s;
    }
    // A load for the end of the frame, by name or already built.
    void ask_load(const std::string& name) { pending_load_ = name; }
    void hold_load(const std::string& name, std::shared_ptr<scene_blueprint> bp);
    void forget_load();
    // The load waiting, if any; it waits no more.
    bool take_load(std::string& name, std::shared_ptr<scene_blueprint>& bp);

   private:
    scene_library library_;
    std::string name_;
    scene_settings settings_;
    template_set templates_;
    std::optional<std::string> pending_load_;
    std::shared_ptr<scene_blueprint> pending_blueprint_;  // a load asked for inside a callback
  };

  // What view() keeps between frames: the draw order of the last frame's world
  // and canvas items, reused while it still holds.
  struct drawn_room {
    std::vector<std::uint32_t> world_order;
    std::vector<std::uint32_t> canvas_order;
  };

  impl(const registry& classes, const std::string& assets_dir) : scenes(classes, assets_dir) {}
  using slot = entity_room::slot;

  entity_room entities;
  physics_room physics;
  schedule_room schedule;
  input_room inputs;
  scene_room scenes;
  drawn_room drawn;  // a cache: never part of the game's state
  std::vector<std::string> log_lines;
  double accumulator = 0.0;  // game time not yet stepped
  int phase_depth = 0;       // > 0 while callbacks of a frame run

  // Held while game callbacks run from outside a frame (a press, a call, a
  // contact, a spawn): removals they ask for wait until the outermost ends,
  // so no component is freed while its own code runs.
  class callback_scope {
   public:
    explicit callback_scope(runtime& rt) : rt_(rt) { ++rt_.impl_->phase_depth; }
    ~callback_scope() {
      if (--rt_.impl_->phase_depth == 0) flush_removals(rt_);
    }
    callback_scope(const callback_scope&) = delete;
    callback_scope& operator=(const callback_scope&) = delete;

   private:
    runtime& rt_;
  };

  static world_transform transform_of(const entity& e);
  // Where the presenter draws `e`: its state blended between the last two
  // fixed steps by the time not yet stepped (game logic never sees this).
  static vec2 drawn_at(const runtime& rt, const entity& e);
  // --- across rooms: waking and removal (entities.cpp)
  // Awake/on_enable and physics enabling for entities whose active state changed.
  static void refresh_active(runtime& rt, entity& root);
  static void wake(runtime& rt, entity& e);
  static void destroy_tree(runtime& rt, entity& root);
  static void flush_removals(runtime& rt);
  // --- the phase lists (schedule.cpp)
  // The started components of active entities, in scene order (shuffled when
  // asked); `fixed` picks the fixed step's list. Those whose class has no
  // such step are left out once noted (after the shuffle, so a seed gives
  // the same order as ever).
  static const std::vector<component*>& phase_list(runtime& rt, bool fixed);
  // --- scene building and swap (scene_build.cpp)
  static entity* build(runtime& rt, const blueprint_entity& bp, entity* parent,
                       std::vector<entity*>& made, std::vector<const blueprint_entity*>& from);
  static void apply_settings(runtime& rt, const std::vector<entity*>& made,
                             const std::vector<const blueprint_entity*>& from,
                             const std::vector<entity*>& roots, bool template_unit);
  static void swap_scene(runtime& rt, const std::string& name, scene_blueprint& bp);
  // Puts the built scene `name` in place now, or at the end of the frame when
  // callbacks are running.
  static void place_scene(runtime& rt, const std::string& name,
                          std::shared_ptr<scene_blueprint> bp);
  // The load asked for during the frame, if any, now that its callbacks are over.
  static void load_pending(runtime& rt);
};

}  // namespace engine
