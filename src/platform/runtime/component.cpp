// Component conveniences over the runtime.
#include "platform/runtime/component.h"

#include <stdexcept>

#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
namespace engine {

// info_ and runtime_ are null until the runtime fills them in, so a component's constructor must
// not call these; awake() is the first hook that may.
const std::string& component::class_name() const { return info_->name; }
game_context& component::rt() const { return *runtime_; }
class_store& component::class_values() const { return runtime_->class_values(); }
float component::delta_time() const { return runtime_->frame_delta(); }
void component::invoke(const std::string& op, float delay) { runtime_->invoke(*this, op, delay); }
void component::invoke_repeating(const std::string& op, float first, float period) {
  runtime_->invoke_repeating(*this, op, first, period);
}
// Scans the class's operations in registration order and returns the first whose key matches, so a
// function listed under two names runs under the earlier one. Operations without a key are skipped
// and can be reached by name only.
const std::string& component::op_name(const op_key& key) const {
  for (const op_info& o : info_->ops)
    if (o.key && *o.key == key) return o.name;
  throw std::logic_error("class " + info_->name + " has no registered operation for this call");
}
entity* component::spawn(const template_ref& t, vec2 position, float rotation) {
  return runtime_->spawn(t, position, rotation);
}
entity* component::resolve(entity_handle h) const { return runtime_->find(h); }

}  // namespace engine
