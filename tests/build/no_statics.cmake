# The check for mutable statics in game code refuses each way of keeping
# state in the process: each case plants one line in a small game tree and
# expects the check to refuse it, naming the file and line; a sound tree with
# constants, static functions and casts passes.
#   cmake -DCHECK=<repo>/cmake/check_statics.cmake -DWORK=<dir> -P no_statics.cmake

# file that gets the line | the planted line
set(cases
    "taxi/t.h|struct s {\n  static inline bool flag = false@semicolon@\n}@semicolon@"
    "taxi/t.h|class c {\n  static std::int32_t total@semicolon@\n}@semicolon@"
    "letters/l.h|struct s {\n  static inline std::array<bool, 3> cells{}@semicolon@\n}@semicolon@"
    "shell/s.cpp|static int hits = 0@semicolon@"
    "shell/s.cpp|void f() {\n  static auto all = make()@semicolon@\n}"
    "extras/e.cpp|int counter = 0@semicolon@"
    "extras/e.h|inline bool raised = false@semicolon@"
    "extras/e.cpp|std::int32_t c::total = 0@semicolon@"
    "taxi/t.cpp|thread_local int n = 0@semicolon@"
    "sandbox/b.h|std::array<int, 3> slots{}@semicolon@")

set(sound_h [=[
#pragma once
#include <array>
namespace game {
inline constexpr int board_slots = 46;
constexpr std::array<int, 3> table{1, 2, 3};
const char* name_of(int k);
class soundmanager;
enum class kind { none = 0, some = 1 };
using slot = std::array<int, 3>;
template <int N>
struct block {
  static constexpr int stages = 13;
  static constexpr const auto& row = table;
  static const int limit = 3;
  static void reset(block& b);
  int count = 0;  // static int commented = 0;
};
}  // namespace game
]=])
set(sound_cpp [=[
#include "taxi/t.h"
namespace game {
namespace {
static int grown(int a, int b) { return a + b; }
const char* const names[] = {"a", "b"};
}  // namespace
void f(int x) {
  static_assert(sizeof(int) >= 4);
  x = static_cast<int>(x);
  static const int once = 2;
}
}  // namespace game
]=])

function(make_tree dir)
  file(REMOVE_RECURSE ${dir})
  foreach(d taxi letters shell extras sandbox)
    file(MAKE_DIRECTORY ${dir}/src/${d})
  endforeach()
  file(WRITE ${dir}/src/taxi/t.h "${sound_h}")
  file(WRITE ${dir}/src/taxi/t.cpp "${sound_cpp}")
endfunction()

function(plant dir file text)
  file(APPEND ${dir}/src/${file} "namespace game {\n${text}\n}  // namespace game\n")
endfunction()

set(check_args "")
set(refusal "<FILE>:[0-9]+: a ")
include(${CMAKE_CURRENT_LIST_DIR}/planted.cmake)
check_planted_cases()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the statics cases failed")
endif()
message(STATUS "a sound tree passes; ${planted} planted statics refused")
