// The forms a class's fields may be registered in (members of a base class,
// single elements of array members, class-wide array elements and enums), and
// the class-wide values each runtime makes for itself.
#include "platform/runtime/registry.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "fixture.h"

namespace {

// Registered both on its own and as the base of another class. The starting values matter, since
// tests expect token's registered default to be 4 without ever passing 4 to the builder.
struct shared_fields : engine::component {
  std::int32_t token = 4;
  engine::template_ref look{"#Base"};
};
struct derived : shared_fields {
  float own = 1.5f;
};

// Values run from 0 without gaps, so a range of calm to glad accepts exactly 0, 1 and 2.
enum class mood { calm = 0, cross = 1, glad = 2 };

// The elements of n all start different, so a read or write that lands on the wrong index shows up
// in the comparison.
struct cells : engine::component {
  std::array<std::int32_t, 3> n{10, 20, 30};
  // The length comes from this initializer, not from the type: a freshly constructed object has
  // elements 0 and 1, and index 2 is the first one out of range.
  std::vector<engine::template_ref> objs =
      std::vector<engine::template_ref>(2, engine::template_ref{"#Slot"});
};
// The cells' class-wide values.
struct cells_shared {
  std::array<bool, 3> taken{};
  mood now = mood::calm;
  mood any = mood::calm;
};

// Throws on an unknown name, so a missing field fails the test with that name instead of a null
// dereference. Callers keep the class_info in a local for as long as they use the returned
// reference.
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
  // The object is a derived while the registered member belongs to its base; the write must still
  // land in the base part. The exact integer type picks the integer alternative of the value.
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
                                      .shared_at("taken2", &cells_shared::taken, 2)
                                      .build();
  const auto& n1 = field_named(info, "n1");
  EXPECT_EQ(n1.type, engine::field_type::integer);
  EXPECT_TRUE(n1.setting);
  EXPECT_FALSE(field_named(info, "n2").setting);
  // The default belongs to the single element: n starts as 10, 20, 30, so index 1 gives 20.
  EXPECT_EQ(std::get<std::int32_t>(n1.default_value), 20);
  EXPECT_EQ(field_named(info, "obj1").type, engine::field_type::templ);
  EXPECT_EQ(std::get<engine::template_ref>(field_named(info, "obj1").default_value).name, "#Slot");

  // Each name reaches its own element and no other.
  cells c;
  n1.set(&c, engine::value{std::int32_t{7}});
  field_named(info, "obj1").set(&c, engine::value{engine::template_ref{"#B"}});
  // Only the middle element changes, from 20 to 7.
  EXPECT_EQ(c.n, (std::array<std::int32_t, 3>{10, 7, 30}));
  EXPECT_EQ(c.objs[0].name, "#Slot");
  EXPECT_EQ(c.objs[1].name, "#B");
  EXPECT_EQ(std::get<std::int32_t>(field_named(info, "n2").get(&c)), 30);

  // A shared field lives in a class_store, not in a component, so it is read and written by
  // passing the store instead of an object.
  const auto& taken2 = field_named(info, "taken2");
  EXPECT_TRUE(taken2.shared);
  engine::class_store st;
  // Nothing has asked this store for cells_shared yet, so the write also has to bring the block
  // into being, with the other two elements false.
  taken2.set_shared(st, engine::value{true});
  EXPECT_EQ(st.get<cells_shared>().taken, (std::array<bool, 3>{false, false, true}));
  EXPECT_TRUE(std::get<bool>(taken2.get_shared(st)));
}

TEST(registry, array_element_past_the_end_is_refused_at_registration) {
  // Index 3 is one past the last of three elements. The throw comes from the registering call
  // itself, as build() is never reached.
  EXPECT_THROW(engine::class_def<cells>("cells").setting_at("n3", &cells::n, 3), std::out_of_range);
  EXPECT_THROW(engine::class_def<cells>("cells").field_at("obj2", &cells::objs, 2),
               std::out_of_range);
  EXPECT_THROW(engine::class_def<cells>("cells").shared_at("taken3", &cells_shared::taken, 3),
               std::out_of_range);
}

TEST(registry, a_second_class_under_one_name_is_refused_and_the_first_stays) {
  engine::registry r;
  // The first class has a token field and the second has none, so looking up token at the end
  // tells which of the two the registry kept.
  r.add(engine::class_def<shared_fields>("cls").field("token", &shared_fields::token).build());
  EXPECT_THROW(r.add(engine::class_def<shared_fields>("cls").build()), std::invalid_argument);
  ASSERT_NE(r.find("cls"), nullptr);
  EXPECT_NE(r.find("cls")->field("token"), nullptr);
}

TEST(registry, shared_enum_reads_and_writes_as_its_integer) {
  const engine::class_info info = engine::class_def<cells>("cells")
                                      .shared("now", &cells_shared::now, mood::calm, mood::glad)
                                      .shared("any", &cells_shared::any)
                                      .build();
  const auto& now = field_named(info, "now");
  EXPECT_EQ(now.type, engine::field_type::integer);
  EXPECT_EQ(field_named(info, "any").type, engine::field_type::integer);

  engine::class_store st;
  // This reference is held across the set_shared calls below, so it sees their writes only if they
  // reach the same block in place.
  auto& values = st.get<cells_shared>();
  values.now = mood::cross;
  EXPECT_EQ(std::get<std::int32_t>(now.get_shared(st)), 1);
  now.set_shared(st, engine::value{std::int32_t{2}});
  EXPECT_EQ(values.now, mood::glad);
  // Outside the named range: ignored.
  for (std::int32_t bad : {-1, 3, 100}) {
    // -1 and 3 lie just outside 0 to 2. A refused write neither throws nor clamps: the value stays
    // glad from the write before.
    now.set_shared(st, engine::value{bad});
    EXPECT_EQ(values.now, mood::glad) << bad;
  }
  // Without a range every integer is taken as is.
  field_named(info, "any").set_shared(st, engine::value{std::int32_t{2}});
  EXPECT_EQ(values.any, mood::glad);
}

// Class-wide state of every form: a field, an enum, an array of which one
// element is a field, and state no scene reads (an instance pointer, a flag).
struct class_wide;
struct wide_values {
  std::int32_t count = 0;
  mood feeling = mood::calm;
  std::array<bool, 3> cells{};
  class_wide* instance = nullptr;
  bool said = false;
};
// No field is registered from this block; it gets into the store only because the class names it
// with block.
struct unread {
  bool said = false;
};
struct class_wide : engine::component {
  void update() override {
    // Bound by reference so the changes land in the runtime's own block; a copy would lose them.
    auto& v = shared<wide_values>();
    ++v.count;
    v.cells[2] = true;
    v.instance = this;
  }
};

engine::registry wide_registry() {
  engine::registry reg;
  reg.add(engine::class_def<class_wide>("class_wide")
              .shared("count", &wide_values::count)
              .shared("feeling", &wide_values::feeling, mood::calm, mood::glad)
              .shared_at("cell1", &wide_values::cells, 1)
              .block<unread>()
              .build());
  // A second class naming the same block: one block, seen by both.
  reg.add(engine::class_def<shared_fields>("other").shared("count", &wide_values::count).build());
  return reg;
}

TEST(registry, each_runtime_makes_its_own_fresh_class_wide_values) {
  const engine::registry reg = wide_registry();
  engine::class_store made = reg.make_store();
  // One class names wide_values through three fields and the other through one, which still makes
  // one block; unread is the second.
  EXPECT_EQ(made.size(), 2u);  // wide_values once, however many classes name it
  // The const view matters: reading through it throws for a block that is absent, while the same
  // read on the non-const store creates it.
  const engine::class_store& fresh = made;
  EXPECT_EQ(fresh.get<wide_values>().count, 0);
  EXPECT_FALSE(fresh.get<unread>().said);
  // Both classes' "count" reach the one value.
  reg.find("class_wide")->field("count")->set_shared(made, engine::value{std::int32_t{5}});
  EXPECT_EQ(std::get<std::int32_t>(reg.find("other")->field("count")->get_shared(made)), 5);
  // A block no class declared is not there to read, and is made fresh on first use.
  EXPECT_THROW(fresh.get<cells_shared>(), std::logic_error);
  EXPECT_EQ(made.get<cells_shared>().now, mood::calm);
}

TEST(registry, two_runtimes_in_one_program_share_no_class_wide_value) {
  // Both runtimes are built from this one registry, so any value kept in the registry itself would
  // show up in both.
  const engine::registry reg = wide_registry();
  const char* scene = R"({"entities": [{"name": "w", "components": [{"class": "class_wide"}]}]})";
  auto make = [&] {
    auto rt = std::make_unique<engine::runtime>(reg, engine::runtime_options{"/nonexistent", 1});
    std::vector<engine::load_error> errors;
    EXPECT_TRUE(rt->load_scene_json("w", scene, errors));
    return rt;
  };
  auto a = make();
  auto b = make();
  // update adds one per frame, so three frames here and one for the other runtime give counts of 3
  // and 1.
  for (int k = 0; k < 3; ++k) a->frame(0.02);
  b->frame(0.02);
  a->shared<wide_values>().feeling = mood::glad;
  EXPECT_EQ(a->shared<wide_values>().count, 3);
  EXPECT_EQ(b->shared<wide_values>().count, 1);
  EXPECT_EQ(b->shared<wide_values>().feeling, mood::calm);
  // Each update stores its own this, so the pointer must match the component found in the same
  // runtime.
  EXPECT_EQ(a->shared<wide_values>().instance, a->first<class_wide>());
  EXPECT_EQ(b->shared<wide_values>().instance, b->first<class_wide>());
  // The console's path reads each runtime's own.
  const engine::field_info* count = reg.find("class_wide")->field("count");
  EXPECT_EQ(std::get<std::int32_t>(count->get_shared(b->class_values())), 1);
  // A new runtime, and a reset one, start from the fresh values.
  a.reset();
  EXPECT_EQ(make()->shared<wide_values>().count, 0);
  // The component stays in its scene while its class-wide values start over, so instance is null
  // again until the next update sets it.
  b->reset_class_values();
  EXPECT_EQ(b->shared<wide_values>().count, 0);
  EXPECT_EQ(b->shared<wide_values>().cells, (std::array<bool, 3>{}));
  EXPECT_EQ(b->shared<wide_values>().instance, nullptr);
}

TEST(registry, scene_data_sets_an_array_element_setting) {
  engine::registry reg;
  reg.add(engine::class_def<cells>("cells").setting_at("n1", &cells::n, 1).build());
  engine::runtime rt(reg, {"/nonexistent-assets", 1});
  std::vector<engine::load_error> errors;
  // Asserted rather than expected, because the lookup below dereferences the entity this load
  // creates.
  ASSERT_TRUE(rt.load_scene_json(
      "test", R"({"entities": [{"name": "C", "components": [{"class": "cells", "n1": 5}]}]})",
      errors));
  // The key n1 in the scene data reaches index 1 alone, turning 10, 20, 30 into 10, 5, 30.
  EXPECT_EQ(rt.find_by_name("C")->get<cells>()->n, (std::array<std::int32_t, 3>{10, 5, 30}));
}

}  // namespace
