// The street as drawn is the street as driven, in every stage: each ground
// piece's picture lies on its collider, passengers at the taxi's height stand
// on drawn road and those above on a drawn walkway, and the taxi rests on the
// road's top.
#include <cmath>
#include <string>

#include "taxi_fixture.h"

namespace {

using taxi_test::stage;

constexpr float pixel = 0.2f / 720.0f;  // world units per canvas pixel in the taxi stages

class street : public stage {};

TEST_F(street, every_picture_lies_on_its_collider_and_every_passenger_on_something_drawn) {
  for (const char* s : {"asakusa", "asakusanight", "shibakouen", "shibakouennight", "ginza",
                        "ginzanight", "kabukityou", "kabukityounight", "twael"}) {
    restore_class_state();
    load_scene(s);
    const double start = rt->now();
    for (double at : {0.0, 10.0, 30.0}) {
      while (rt->now() - start < at) {
        shared<game::mencou_state>().mencount = 10;  // keep the run going with no one at the wheel
        if (engine::entity* car = rt->find_by_name("player"); car && car->position().y < -0.115f)
          car->set_position({car->position().x, -0.1f});  // lifted over the pits
        rt->frame(1.0 / 60);
      }
      struct span {
        float x0, x1, top;
      };
      std::vector<span> road, walkways;
      for (engine::entity* e : rt->entities_in_order()) {
        const bool ground = e->tag() == "ground" || e->name() == "asphalt";
        if (!ground && e->name().rfind("Walkway", 0) != 0) continue;
        if (!e->sprite()) continue;
        const engine::vec2 p = e->position(), sz = e->sprite()->size;
        if (e->name().rfind("Walkway", 0) == 0) {
          walkways.push_back({p.x - sz.x / 2, p.x + sz.x / 2, p.y + sz.y / 2});
          continue;
        }
        ASSERT_EQ(e->colliders().size(), 1u) << s << " " << e->name();
        const engine::collider_def& c = e->colliders()[0];
        const float ctop = p.y + c.offset.y + c.size.y / 2, dtop = p.y + sz.y / 2;
        EXPECT_LE(std::abs(ctop - dtop), pixel) << s << " " << e->name() << " at " << at;
        EXPECT_LE(std::abs(c.size.x - sz.x), pixel) << s << " " << e->name();
        road.push_back({p.x - sz.x / 2, p.x + sz.x / 2, dtop});
      }
      auto on = [](const std::vector<span>& under, float x, float feet) {
        for (const span& u : under)
          if (x >= u.x0 && x <= u.x1 && std::abs(u.top - feet) <= 2 * pixel) return true;
        return false;
      };
      for (engine::entity* e : rt->entities_in_order()) {
        const std::string& n = e->name();
        if (n.rfind("taxi_", 0) != 0 || n == "taxi_car" || !e->sprite() || !e->visible_on_screen())
          continue;
        const engine::vec2 p = e->position();
        const float feet = p.y - e->sprite()->size.y / 2;
        EXPECT_TRUE(on(road, p.x, feet) || on(walkways, p.x, feet))
            << s << " " << n << " at " << at << " x " << p.x;
      }
      if (at == 0.0) continue;
      engine::entity* car = rt->find_by_name("player");
      ASSERT_NE(car, nullptr) << s;
      if (std::abs(car->velocity().y) < 1e-4f) {  // at rest: the wheels on the road's top
        EXPECT_TRUE(on(road, car->position().x, car->position().y - car->sprite()->size.y / 2))
            << s << " at " << at;
      }
    }
  }
}

}  // namespace
