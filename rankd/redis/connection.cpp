/*
 * Keeps a hiredis connection to the Redis server that takes writes, and turns I/O failures into
 * store_unavailable. A redis_link connects lazily: command(), script_sha() and pipeline() call
 * connect() when there is no context, connect() gets an address from primary_finder::locate(), and
 * drop() discards the context together with the script hashes learned on it. The finder guards its
 * state with a mutex because links can share it; a link has no lock of its own. Errors that leave
 * the link usable come back as replies, so callers still have to test them with is_error().
 */
#include "redis/connection.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <thread>

#include "log.h"

namespace rankd {

namespace {

// Whole seconds and the remainder are split: 1500 ms becomes 1 s and 500000 us.
timeval to_timeval(std::chrono::milliseconds ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
  return tv;
}

reply own(void* r) {
  return reply(static_cast<redisReply*>(r), [](redisReply* p) { freeReplyObject(p); });
}

// Each argument travels with its length, so spaces and zero bytes in a value arrive intact. The
// pointers borrow from argv, which must stay unchanged until the call returns.
redisReply* run_argv(redisContext* ctx, const std::vector<std::string>& argv) {
  std::vector<const char*> ptrs;
  std::vector<size_t> lens;
  ptrs.reserve(argv.size());
  lens.reserve(argv.size());
  for (const auto& a : argv) {
    ptrs.push_back(a.data());
    lens.push_back(a.size());
  }
  return static_cast<redisReply*>(
      redisCommandArgv(ctx, static_cast<int>(argv.size()), ptrs.data(), lens.data()));
}

// Errors after which this server cannot take our writes now (a replica, one
// still loading, one out of memory or busy with a script): the store is
// unavailable, and the primary is asked for again.
bool means_not_primary(const std::string& error) {
  for (const char* prefix : {"READONLY", "LOADING", "MASTERDOWN", "NOREPLICAS", "CLUSTERDOWN",
                             "TRYAGAIN", "OOM", "BUSY"}) {
    // Without a space, find() gives npos and substr() keeps the whole text, so a bare code matches
    // too.
    if (error.substr(0, error.find(' ')) == prefix)
      return true;  // the code, whole: BUSYGROUP is not BUSY
  }
  return false;
}

std::string where(const endpoint& e) { return e.host + ":" + std::to_string(e.port); }

}  // namespace

bool is_error(const reply& r) { return r && r->type == REDIS_REPLY_ERROR; }
bool is_nil(const reply& r) { return !r || r->type == REDIS_REPLY_NIL; }

std::string text_of(const redisReply* r) {
  if (r == nullptr) return "";
  if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS ||
      r->type == REDIS_REPLY_ERROR) {
    // The stored length is used rather than a terminator, so binary values keep their zero bytes.
    return std::string(r->str, r->len);
  }
  if (r->type == REDIS_REPLY_INTEGER) return std::to_string(r->integer);
  return "";
}

long long integer_of(const redisReply* r) {
  if (r == nullptr) return 0;
  if (r->type == REDIS_REPLY_INTEGER) return r->integer;
  // A sentinel sends the port as a string, so "6379" must be parsed here; text without leading
  // digits gives 0.
  if (r->type == REDIS_REPLY_STRING) return std::strtoll(r->str, nullptr, 10);
  return 0;
}

std::size_t size_of(const redisReply* r) {
  return r != nullptr && r->type == REDIS_REPLY_ARRAY ? r->elements : 0;
}

// size_of() is 0 for null and for anything but an array, so nested calls such as
// element(element(r, 0), 1) end in nullptr without a check at each level.
redisReply* element(const redisReply* r, std::size_t i) {
  return i < size_of(r) ? r->element[i] : nullptr;
}

primary_finder::primary_finder(const settings& s)
    : single_(s.redis), sentinels_(s.sentinels), master_name_(s.master_name) {}

endpoint primary_finder::locate() {
  if (sentinels_.empty()) return single_;
  std::size_t first;
  {
    // The lock covers only first_, not the network calls below, so one slow sentinel does not
    // block lookups by other threads.
    std::lock_guard<std::mutex> hold(lock_);
    first = first_;
  }
  for (std::size_t i = 0; i < sentinels_.size(); ++i) {
    // With three sentinels and first at 2, the order is 2, 0, 1.
    std::size_t at = (first + i) % sentinels_.size();
    const endpoint& s = sentinels_[at];
    redisContext* ctx =
        redisConnectWithTimeout(s.host.c_str(), s.port, to_timeval(std::chrono::milliseconds(300)));
    if (ctx == nullptr) continue;
    if (ctx->err == 0) {
      redisSetTimeout(ctx, to_timeval(std::chrono::milliseconds(500)));
      reply r = own(redisCommand(ctx, "SENTINEL get-master-addr-by-name %s", master_name_.c_str()));
      // A sentinel that does not know the name answers nil, whose size is 0, and the loop goes on
      // to the next one.
      if (r && size_of(r.get()) == 2) {
        endpoint e{text_of(element(r.get(), 0)), static_cast<int>(integer_of(element(r.get(), 1)))};
        redisFree(ctx);
        std::lock_guard<std::mutex> hold(lock_);
        first_ = at;
        return e;
      }
    }
    redisFree(ctx);
  }
  throw store_unavailable("no sentinel knows the primary " + master_name_);
}

redis_link::redis_link(primary_finder& finder, std::chrono::milliseconds command_timeout)
    : finder_(finder), timeout_(command_timeout) {}

redis_link::~redis_link() { drop(); }

void redis_link::drop() {
  if (ctx_ != nullptr) redisFree(ctx_);
  ctx_ = nullptr;
  // The hashes hold for the server just left; the next one may not have these scripts loaded.
  loaded_.clear();
}

void redis_link::connect() {
  auto now = std::chrono::steady_clock::now();
  if (now < next_try_) throw store_unavailable("the store was unreachable a moment ago");
  // A failed try holds the next one back a little, so that a store that is
  // gone is not asked by every request.
  next_try_ = now + std::chrono::milliseconds(200);
  endpoint e = finder_.locate();
  redisContext* ctx =
      redisConnectWithTimeout(e.host.c_str(), e.port, to_timeval(std::chrono::milliseconds(500)));
  if (ctx == nullptr || ctx->err != 0) {
    // errstr lives inside the context, so it is copied before redisFree().
    std::string why = ctx != nullptr ? ctx->errstr : "out of memory";
    if (ctx != nullptr) redisFree(ctx);
    throw store_unavailable("cannot reach the store at " + where(e) + ": " + why);
  }
  redisSetTimeout(ctx, to_timeval(timeout_));
  if (finder_.through_sentinels()) {
    // A sentinel's answer can lag a failover: make sure this one takes writes.
    reply role = own(redisCommand(ctx, "ROLE"));
    if (!role || text_of(element(role.get(), 0)) != "master") {
      redisFree(ctx);
      throw store_unavailable("the store at " + where(e) + " is not the primary (yet)");
    }
  }
  // Stored only once the checks have passed: a throw above leaves ctx_ null, and a later command
  // starts a new connection.
  ctx_ = ctx;
  // Clearing the delay lets a link that drops after a good connect try again at once; only a
  // failed connect holds the next one back.
  next_try_ = {};
}

reply redis_link::command(const std::vector<std::string>& argv) {
  if (ctx_ == nullptr) connect();
  redisReply* raw = run_argv(ctx_, argv);
  // No reply means an I/O or protocol error, after which hiredis cannot reuse the context. The
  // command may still have run on the server.
  if (raw == nullptr) {
    std::string why = ctx_->errstr;
    drop();
    throw store_unavailable("the store went away: " + why);
  }
  reply r = own(raw);
  if (r->type == REDIS_REPLY_ERROR && means_not_primary(text_of(r.get()))) {
    std::string why = text_of(r.get());
    drop();
    throw store_unavailable("the store cannot take writes: " + why.substr(0, why.find(' ')));
  }
  return r;
}

std::string redis_link::script_sha(const std::string& source) {
  if (ctx_ == nullptr) connect();
  for (const auto& [src, sha] : loaded_) {
    // Scripts are matched by address, not by text, so the source string must outlive the link and
    // stay in place, as the constants in rankd::scripts do.
    if (src == &source) return sha;
  }
  reply r = command({"SCRIPT", "LOAD", source});
  if (is_error(r)) throw std::runtime_error("the store refused a script: " + text_of(r.get()));
  loaded_.emplace_back(&source, text_of(r.get()));
  return loaded_.back().second;
}

std::vector<std::string> redis_link::script_command(const std::string& source,
                                                    const std::vector<std::string>& keys,
                                                    const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"EVALSHA", script_sha(source), std::to_string(keys.size())};
  argv.insert(argv.end(), keys.begin(), keys.end());
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

reply redis_link::script(const std::string& source, const std::vector<std::string>& keys,
                         const std::vector<std::string>& args) {
  reply r = command(script_command(source, keys, args));
  if (is_error(r) && text_of(r.get()).rfind("NOSCRIPT", 0) == 0) {
    // The server lost its scripts (restarted): load this one again, once.
    loaded_.clear();
    // EVALSHA with an unknown hash runs nothing, so this repeat cannot apply the script twice. A
    // second NOSCRIPT goes back to the caller as an error reply.
    r = command(script_command(source, keys, args));
  }
  return r;
}

std::vector<reply> redis_link::pipeline(const std::vector<std::vector<std::string>>& commands) {
  if (ctx_ == nullptr) connect();
  for (const auto& argv : commands) {
    std::vector<const char*> ptrs;
    std::vector<size_t> lens;
    for (const auto& a : argv) {
      ptrs.push_back(a.data());
      lens.push_back(a.size());
    }
    // This only fills the output buffer; the first redisGetReply() below sends it.
    if (redisAppendCommandArgv(ctx_, static_cast<int>(argv.size()), ptrs.data(), lens.data()) !=
        REDIS_OK) {
      drop();
      throw store_unavailable("the store went away");
    }
  }
  std::vector<reply> out;
  std::string not_primary;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    if (redisGetReply(ctx_, &raw) != REDIS_OK || raw == nullptr) {
      std::string why = ctx_->errstr;
      // Replies are matched to commands by position alone, so a link with unread replies must go,
      // or the next command would receive an old answer.
      drop();
      throw store_unavailable("the store went away: " + why);
    }
    out.push_back(own(raw));
    if (is_error(out.back()) && means_not_primary(text_of(out.back().get())))
      not_primary = text_of(out.back().get());
    if (is_error(out.back()) && text_of(out.back().get()).rfind("NOSCRIPT", 0) == 0)
      not_primary = "NOSCRIPT";
  }
  // Other commands of the pipeline may already have taken effect when this throws, so a caller
  // that sends them again needs writes that can be repeated.
  if (!not_primary.empty()) {
    drop();
    // (NOSCRIPT: the server restarted under this link; the next try loads the scripts.)
    throw store_unavailable("the store cannot take writes: " +
                            not_primary.substr(0, not_primary.find(' ')));
  }
  return out;
}

std::vector<std::string> redis_link::wait_command(int replicas, int timeout_ms) {
  return {"WAIT", std::to_string(replicas), std::to_string(timeout_ms)};
}

void redis_link::check_wait(const reply& r, int replicas) {
  // A null or error reply counts as 0, so it fails whenever replicas is above 0.
  if (integer_of(r.get()) < replicas) {
    throw store_unavailable("only " + std::to_string(integer_of(r.get())) + " of " +
                            std::to_string(replicas) + " replicas took the write in time");
  }
}

void redis_link::wait_for_replicas(int replicas, int timeout_ms) {
  if (replicas <= 0) return;
  // WAIT counts writes made on its own connection, so this has to be called on the link that made
  // them.
  check_wait(command(wait_command(replicas, timeout_ms)), replicas);
}

}  // namespace rankd
