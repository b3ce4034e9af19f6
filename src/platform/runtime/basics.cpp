// Small pieces of the component API: field type names, the class registry,
// the random source, the audio facade, load errors and component conveniences.
#include <algorithm>

#include "platform/runtime/audio_device.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"

namespace engine {

const char* field_type_name(field_type t) {
  switch (t) {
    case field_type::boolean: return "boolean";
    case field_type::integer: return "integer";
    case field_type::real: return "float";
    case field_type::text: return "text";
    case field_type::entity: return "entity";
    case field_type::templ: return "template";
  }
  return "unknown";
}

// A linear search by exact name. The pointer refers into fields, so it holds only while that
// vector is unchanged.
const field_info* class_info::field(const std::string& n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const op_info* class_info::op(const std::string& n) const {
  for (const auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

void registry::add(class_info info) {
  // The name is copied first because info is moved from in the same call. Adding a class under a
  // name already present replaces the earlier one.
  std::string name = info.name;
  classes_.insert_or_assign(std::move(name), std::move(info));
}

const class_info* registry::find(const std::string& name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : &it->second;
}

std::int32_t random_source::range(std::int32_t a, std::int32_t b) {
  // The upper end is excluded: range(1, 4) gives 1, 2 or 3. An empty or reversed range returns a
  // without drawing, so the random sequence does not advance.
  if (b <= a) return a;
  // The distribution rejects out-of-range draws, so no value is favoured.
  std::uniform_int_distribution<std::int32_t> d(a, b - 1);
  return d(gen_);
}

void audio_facade::music(const std::string& clip, const std::string& kind) {
  // The device is optional, but the action is recorded either way, so a run without sound still
  // reports what would have played.
  if (device_) device_->play_music(clip);
  actions_.push_back("music " + kind);
}

void audio_facade::stop_music() {
  if (device_) device_->stop_music();
  actions_.push_back("music stop");
}

void audio_facade::effect(const std::string& clip, const std::string& kind) {
  if (device_) device_->play_effect(clip);
  actions_.push_back("effect " + kind);
}

std::vector<std::string> audio_facade::take_actions() {
  std::vector<std::string> out;
  // The swap leaves actions_ empty, so each action is handed out once.
  out.swap(actions_);
  return out;
}

std::string load_error::text() const {
  std::string out = file;
  if (line > 0) out += ":" + std::to_string(line);
  out += ": ";
  if (!path.empty()) out += path + ": ";
  out += message;
  return out;
}

// These shortcuts use info_ and runtime_ without a check, so both must be set before a component
// calls them.
const std::string& component::class_name() const { return info_->name; }
game_context& component::rt() const { return *runtime_; }
float component::delta_time() const { return runtime_->frame_delta(); }
void component::invoke(const std::string& op, float delay) { runtime_->invoke(*this, op, delay); }
void component::invoke_repeating(const std::string& op, float first, float period) {
  runtime_->invoke_repeating(*this, op, first, period);
}
entity* component::spawn(const template_ref& t, vec2 position, float rotation) {
  return runtime_->spawn(t, position, rotation);
}
entity* component::resolve(entity_handle h) const { return runtime_->find(h); }

}  // namespace engine
