// The forms a class's fields may be registered in: members of a base class,
// single elements of array members, class-wide array elements and enums.
#include "platform/runtime/registry.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "fixture.h"

namespace {

struct shared_fields : engine::component {
  std::int32_t token = 4;
  engine::template_ref look{"#Base"};
};
struct derived : shared_fields {
  float own = 1.5f;
};

enum class mood { calm = 0, cross = 1, glad = 2 };

struct cells : engine::component {
  std::array<std::int32_t, 3> n{10, 20, 30};
  std::vector<engine::template_ref> objs =
      std::vector<engine::template_ref>(2, engine::template_ref{"#Slot"});
  static inline std::array<bool, 3> taken{};
  static inline mood now = mood::calm;
  static inline mood any = mood::calm;
};

const engine::field_info& field_named(const engine::class_info& c, const std::string& name) {
  const engine::field_info* f = c.field(name);
  if (!f) throw std::runtime_error("no field " + name);
  return *f;
}

TEST(registry, base_class_members_register_on_the_derived_class) {
  const engine::class_info info = engine::class_def<derived>("derived")
                                      .setting("token", &shared_fields::token)
                                      .field("look", &shared_fields::look)
                                      .setting("own", &derived::own)
                                      .build();
  const auto& token = field_named(info, "token");
  EXPECT_EQ(token.type, engine::field_type::integer);
  EXPECT_TRUE(token.setting);
  EXPECT_EQ(std::get<std::int32_t>(token.default_value), 4);
  EXPECT_FALSE(field_named(info, "look").setting);

  derived d;
  token.set(&d, engine::value{std::int32_t{9}});
  EXPECT_EQ(d.token, 9);
  field_named(info, "look").set(&d, engine::value{engine::template_ref{"#Other"}});
  EXPECT_EQ(std::get<engine::template_ref>(field_named(info, "look").get(&d)).name, "#Other");
  EXPECT_FLOAT_EQ(std::get<float>(field_named(info, "own").get(&d)), 1.5f);
}

TEST(registry, array_elements_register_under_their_own_names) {
  const engine::class_info info = engine::class_def<cells>("cells")
                                      .setting_at("n1", &cells::n, 1)
                                      .field_at("n2", &cells::n, 2)
                                      .setting_at("obj0", &cells::objs, 0)
                                      .setting_at("obj1", &cells::objs, 1)
                                      .shared_at("taken2", &cells::taken, 2)
                                      .build();
  const auto& n1 = field_named(info, "n1");
  EXPECT_EQ(n1.type, engine::field_type::integer);
  EXPECT_TRUE(n1.setting);
  EXPECT_FALSE(field_named(info, "n2").setting);
  EXPECT_EQ(std::get<std::int32_t>(n1.default_value), 20);
  EXPECT_EQ(field_named(info, "obj1").type, engine::field_type::templ);
  EXPECT_EQ(std::get<engine::template_ref>(field_named(info, "obj1").default_value).name, "#Slot");

  // Each name reaches its own element and no other.
  cells c;
  n1.set(&c, engine::value{std::int32_t{7}});
  field_named(info, "obj1").set(&c, engine::value{engine::template_ref{"#B"}});
  EXPECT_EQ(c.n, (std::array<std::int32_t, 3>{10, 7, 30}));
  EXPECT_EQ(c.objs[0].name, "#Slot");
  EXPECT_EQ(c.objs[1].name, "#B");
  EXPECT_EQ(std::get<std::int32_t>(field_named(info, "n2").get(&c)), 30);

  const auto& taken2 = field_named(info, "taken2");
  EXPECT_TRUE(taken2.shared);
  cells::taken = {};
  taken2.set(nullptr, engine::value{true});
  EXPECT_EQ(cells::taken, (std::array<bool, 3>{false, false, true}));
  EXPECT_TRUE(std::get<bool>(taken2.get(nullptr)));
  cells::taken = {};
}

TEST(registry, array_element_past_the_end_is_refused_at_registration) {
  EXPECT_THROW(engine::class_def<cells>("cells").setting_at("n3", &cells::n, 3), std::out_of_range);
  EXPECT_THROW(engine::class_def<cells>("cells").field_at("obj2", &cells::objs, 2),
               std::out_of_range);
  EXPECT_THROW(engine::class_def<cells>("cells").shared_at("taken3", &cells::taken, 3),
               std::out_of_range);
}

TEST(registry, a_second_class_under_one_name_is_refused_and_the_first_stays) {
  engine::registry r;
  r.add(engine::class_def<shared_fields>("cls").field("token", &shared_fields::token).build());
  EXPECT_THROW(r.add(engine::class_def<shared_fields>("cls").build()), std::invalid_argument);
  ASSERT_NE(r.find("cls"), nullptr);
  EXPECT_NE(r.find("cls")->field("token"), nullptr);
}

TEST(registry, shared_enum_reads_and_writes_as_its_integer) {
  const engine::class_info info = engine::class_def<cells>("cells")
                                      .shared("now", &cells::now, mood::calm, mood::glad)
                                      .shared("any", &cells::any)
                                      .build();
  const auto& now = field_named(info, "now");
  EXPECT_EQ(now.type, engine::field_type::integer);
  EXPECT_EQ(field_named(info, "any").type, engine::field_type::integer);

  cells::now = mood::cross;
  EXPECT_EQ(std::get<std::int32_t>(now.get(nullptr)), 1);
  now.set(nullptr, engine::value{std::int32_t{2}});
  EXPECT_EQ(cells::now, mood::glad);
  // Outside the named range: ignored.
  for (std::int32_t bad : {-1, 3, 100}) {
    now.set(nullptr, engine::value{bad});
    EXPECT_EQ(cells::now, mood::glad) << bad;
  }
  // Without a range every integer is taken as is.
  field_named(info, "any").set(nullptr, engine::value{std::int32_t{2}});
  EXPECT_EQ(cells::any, mood::glad);
  cells::now = cells::any = mood::calm;
}

// Class-wide state of every form: a field, an enum, an array of which one
// element is a field, and state no scene reads (an instance pointer, a flag).
struct class_wide : engine::component {
  static inline std::int32_t count = 0;
  static inline mood feeling = mood::calm;
  static inline std::array<bool, 3> cells{};
  static inline class_wide* instance = nullptr;
  static inline bool said = false;
};

TEST(registry, a_snapshot_puts_back_every_class_wide_variable) {
  engine::registry reg;
  reg.add(engine::class_def<class_wide>("class_wide")
              .shared("count", &class_wide::count)
              .shared("feeling", &class_wide::feeling, mood::calm, mood::glad)
              .shared_at("cell1", &class_wide::cells, 1)
              .hidden_shared(&class_wide::instance)
              .hidden_shared(&class_wide::said)
              .build());
  // A second class listing the same variable: put back once, to the same value.
  reg.add(engine::class_def<shared_fields>("other").shared("count", &class_wide::count).build());
  class_wide one;
  auto change_all = [&] {
    class_wide::count = 7;
    class_wide::feeling = mood::cross;
    class_wide::cells = {true, true, true};
    class_wide::instance = &one;
    class_wide::said = true;
  };
  auto expect_as_at_start = [] {
    EXPECT_EQ(class_wide::count, 0);
    EXPECT_EQ(class_wide::feeling, mood::calm);
    EXPECT_EQ(class_wide::cells, (std::array<bool, 3>{}));  // the elements no field names too
    EXPECT_EQ(class_wide::instance, nullptr);
    EXPECT_FALSE(class_wide::said);
  };
  {
    const engine::class_state kept = reg.snapshot();
    change_all();
    kept.restore();
    expect_as_at_start();
    change_all();  // and again when the snapshot ends
  }
  expect_as_at_start();

  // A moved snapshot puts back once its new holder ends; the old one holds nothing.
  engine::class_state moved;
  {
    engine::class_state kept = reg.snapshot();
    moved = std::move(kept);
    change_all();
  }
  EXPECT_EQ(class_wide::count, 7);
  moved.restore();
  expect_as_at_start();
}

TEST(registry, scene_data_sets_an_array_element_setting) {
  engine::registry reg;
  reg.add(engine::class_def<cells>("cells").setting_at("n1", &cells::n, 1).build());
  engine::runtime rt(reg, {"/nonexistent-assets", 1});
  std::vector<engine::load_error> errors;
  ASSERT_TRUE(rt.load_scene_json(
      "test", R"({"entities": [{"name": "C", "components": [{"class": "cells", "n1": 5}]}]})",
      errors));
  EXPECT_EQ(rt.find_by_name("C")->get<cells>()->n, (std::array<std::int32_t, 3>{10, 5, 30}));
}

}  // namespace
