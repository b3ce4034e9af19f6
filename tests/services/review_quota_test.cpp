// The local review service's quota: when a request may show the rating
// dialog, and the memory that carries it from one launch to the next.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kit/temp_folder.h"
#include "platform/services/local_review.h"
#include "platform/services/review_quota.h"
#include "services/player_input.h"

namespace engine {
namespace {

using services_test::back_key;
using services_test::tap_at;

constexpr std::int64_t day = 24 * 60 * 60;
constexpr std::int64_t now = 20000 * day;

struct quota_case {
  const char* what;
  review_memory memory;
  bool shows;
};

TEST(review_quota, decides_like_the_platforms) {
  const quota_case cases[] = {
      {"a fresh install", {1, false, -1, {}}, true},
      {"rated once: never again", {40, true, -1, {}}, false},
      {"5 launches after Not now", {8, false, 3, {now - 300 * day}}, false},
      {"the launch of Not now itself", {3, false, 3, {now - 300 * day}}, false},
      {"6 launches after Not now", {9, false, 3, {now - 300 * day}}, true},
      {"two shows this year", {20, false, -1, {now - 200 * day, now - day}}, true},
      {"three shows this year",
       {20, false, -1, {now - 364 * day, now - 200 * day, now - day}},
       false},
      {"the oldest of three a year ago",
       {20, false, -1, {now - 365 * day, now - 200 * day, now - day}},
       true},
      {"rated, long ago", {90, true, 10, {now - 900 * day}}, false},
  };
  for (const quota_case& c : cases) {
    review_quota q;
    q.set_memory(c.memory);
    EXPECT_EQ(q.may_show(now), c.shows) << c.what;
  }
}

TEST(review_quota, memory_reads_back_and_skips_damaged_lines) {
  const review_memory m{12, true, 7, {now - day, now}};
  const review_memory back = review_quota::from_text(review_quota::to_text(m));
  EXPECT_EQ(back.launches, 12);
  EXPECT_TRUE(back.rated);
  EXPECT_EQ(back.not_now_launch, 7);
  EXPECT_EQ(back.shown, (std::vector<std::int64_t>{now - day, now}));
  const review_memory damaged =
      review_quota::from_text("launches x\nrated\nshown 5\n\x01garbage\n");
  EXPECT_EQ(damaged.launches, 0);
  EXPECT_FALSE(damaged.rated);
  EXPECT_EQ(damaged.shown, (std::vector<std::int64_t>{5}));
}

class review_across_launches : public testing::Test {
 protected:
  test_kit::temp_folder dir;
  std::int64_t clock = now;

  // One launch of the app that asks for a review, with a run played in it:
  // whether the dialog showed.
  // `answer` is what the player does with it.
  bool launch(const input_events& answer) {
    review_options o;
    o.simulate = true;
    o.request_delay = 0.0;
    o.memory_path = (dir.path / "review.txt").string();
    o.now = [this] { return clock; };
    local_review review(o);
    review.create_manager();
    auto request = review.request_flow();
    review.deliver();
    auto launched = review.launch_flow(request->info);
    review.natural_break();  // the player plays a run and comes back to the title
    const bool showed = review.active();
    if (showed) review.handle(answer);
    review.deliver();
    EXPECT_TRUE(launched->done);
    EXPECT_EQ(launched->error, "");
    EXPECT_EQ(review.take_calls(), (std::vector<std::string>{"create", "request", "launch"}));
    clock += day;
    return showed;
  }
};

TEST_F(review_across_launches, escape_is_not_now_and_a_star_ends_the_asking) {
  EXPECT_TRUE(launch(back_key()));  // closes as "Not now"
  for (int k = 1; k <= 5; ++k)
    EXPECT_FALSE(launch(back_key())) << "launch " << k << " after Not now";
  EXPECT_TRUE(launch(tap_at(640, 450)));  // "Not now" again, by its button
  for (int k = 1; k <= 5; ++k) EXPECT_FALSE(launch(back_key()));
  EXPECT_TRUE(launch(tap_at(460, 362)));  // the first star
  for (int k = 0; k < 20; ++k) EXPECT_FALSE(launch(back_key()));
}

TEST_F(review_across_launches, at_most_three_times_a_year) {
  std::vector<bool> showed;
  // A "Not now" every sixth launch would allow a show each time; the year allows three.
  for (int k = 0; k < 4; ++k) {
    showed.push_back(launch(back_key()));
    for (int i = 0; i < 5; ++i) launch(back_key());
  }
  EXPECT_EQ(showed, (std::vector<bool>{true, true, true, false}));
  clock += 365 * day;
  EXPECT_TRUE(launch(back_key()));
}

// The memory file goes by the data folder's rules: what is not the game's own
// regular file is neither read (a FIFO would hang the start, a device would
// fill memory) nor replaced, and a second copy of the game writes nothing.
struct planted_case {
  const char* what;
  std::function<bool(const std::filesystem::path& dir)> plant;  // false: cannot be made here
  std::function<void(const std::filesystem::path& dir)> check;
};

TEST(review_quota, reads_and_writes_only_its_own_regular_file) {
  namespace fs = std::filesystem;
  const auto text_of = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
#ifdef _WIN32
  // A Windows folder holds no FIFOs or devices.
  const auto fifo = [](const fs::path&) { return false; };
  const auto device = fifo;
#else
  const auto fifo = [](const fs::path& p) { return mkfifo(p.c_str(), 0644) == 0; };
  const auto device = [](const fs::path& p) {
    return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
  };
#endif
  const planted_case cases[] = {
      // A FIFO or device is moved aside, unopened, and a fresh file written.
      {"review.txt is a FIFO", [&](const fs::path& d) { return fifo(d / "review.txt"); },
       [&](const fs::path& d) {
         EXPECT_EQ(text_of(d / "review.txt").rfind("launches 1\n", 0), 0u);
       }},
      {"review.txt.new is a FIFO", [&](const fs::path& d) { return fifo(d / "review.txt.new"); },
       [&](const fs::path& d) {
         EXPECT_EQ(text_of(d / "review.txt").rfind("launches 1\n", 0), 0u);
       }},
      {"review.txt is a device", [&](const fs::path& d) { return device(d / "review.txt"); },
       [&](const fs::path& d) {
         EXPECT_EQ(text_of(d / "review.txt").rfind("launches 1\n", 0), 0u);
       }},
      // A link of either kind is left as it is, and what it leads to too.
      {"review.txt is a link",
       [](const fs::path& d) {
         std::ofstream(d / "secret") << "launches 7\n";
         std::error_code ec;  // Wine makes no symbolic links
         fs::create_symlink(d / "secret", d / "review.txt", ec);
         return !ec;
       },
       [&](const fs::path& d) {
         EXPECT_TRUE(fs::is_symlink(d / "review.txt"));
         EXPECT_EQ(text_of(d / "secret"), "launches 7\n");
       }},
      {"review.txt is a hard link",
       [](const fs::path& d) {
         std::ofstream(d / "secret") << "launches 7\n";
         fs::create_hard_link(d / "secret", d / "review.txt");
         return true;
       },
       [&](const fs::path& d) { EXPECT_EQ(text_of(d / "secret"), "launches 7\n"); }},
      {"review.txt.new is a hard link",
       [](const fs::path& d) {
         std::ofstream(d / "secret") << "precious\n";
         fs::create_hard_link(d / "secret", d / "review.txt.new");
         return true;
       },
       [&](const fs::path& d) {
         EXPECT_EQ(text_of(d / "secret"), "precious\n");
         EXPECT_FALSE(fs::exists(d / "review.txt"));
       }},
      {"review.txt is too large to be the game's",
       [](const fs::path& d) {
         std::ofstream(d / "review.txt") << "launches 7\n" << std::string(1 << 20, '#');
         return true;
       },
       [](const fs::path&) {}},
  };
  for (const planted_case& c : cases) {
    test_kit::temp_folder dir;
    if (!c.plant(dir.path)) continue;  // devices need root; Wine makes no symbolic links
    review_quota q((dir.path / "review.txt").string());
    EXPECT_EQ(q.memory().launches, 0) << c.what;  // nothing of it was read
    q.launch();
    q.showed(now);
    EXPECT_EQ(q.memory().launches, 1) << c.what;
    c.check(dir.path);
  }
}

TEST(review_quota, a_second_copy_of_the_game_leaves_the_file_alone) {
  test_kit::temp_folder dir;
  const auto file = dir.path / "review.txt";
  { std::ofstream(file) << "launches 4\n"; }
  // The other copy holds the folder's lock.
#ifdef _WIN32
  HANDLE other = CreateFileW((dir.path / "aliftaxi.lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  OVERLAPPED whole{};
  ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                         MAXDWORD, &whole));
  const auto let_go = [&] { CloseHandle(other); };
#else
  const int other = ::open((dir.path / "aliftaxi.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  const auto let_go = [&] { ::close(other); };
#endif
  {
    review_quota q(file.string());
    EXPECT_EQ(q.memory().launches, 4);  // read, as the store is
    q.launch();
    q.rated();
  }
  let_go();
  EXPECT_EQ(review_quota(file.string()).memory().launches, 4);
  review_quota mine(file.string());
  mine.launch();
  EXPECT_EQ(review_quota(file.string()).memory().launches, 5);
}

TEST(review_quota, the_launch_count_saturates) {
  test_kit::temp_folder dir;
  const auto file = dir.path / "review.txt";
  { std::ofstream(file) << "launches " << std::numeric_limits<std::int64_t>::max() << "\n"; }
  review_quota q(file.string());
  q.launch();
  EXPECT_EQ(q.memory().launches, std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace engine
