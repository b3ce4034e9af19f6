/*
 * Takes queued runs on several threads, gets a verdict for each from verify_run and settles it in
 * the store. Each thread loops in work until svc_.stopping is set and passes what it takes to
 * handle, which leaves a run unsettled when the verifier itself failed, so that it can be taken
 * again. The threads share the service and the settings; store trouble and other standard
 * exceptions are logged and the loop goes on.
 */
#include "verify_pool.h"

#include <unistd.h>

#include <chrono>

#include "log.h"
#include "runs.h"

namespace rankd {

verify_pool::verify_pool(service& svc, verify_settings how) : svc_(svc), how_(std::move(how)) {
  char host[256] = {};
  // The last byte stays zero, since a name that is cut short may come back unterminated.
  gethostname(host, sizeof host - 1);
  // Host and process id keep the consumers of two processes apart, and work adds the thread's
  // index, as in "box-4321-0".
  consumer_prefix_ = std::string(host) + "-" + std::to_string(getpid()) + "-";
}

verify_pool::~verify_pool() {
  // Must be set before the joins, or the loops would not end. The flag belongs to the service, so
  // whatever else reads it sees the stop too.
  svc_.stopping = true;
  for (auto& t : threads_) t.join();
}

void verify_pool::start(int threads) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this, i] { work(i); });
}

void verify_pool::work(int index) {
  std::string consumer = consumer_prefix_ + std::to_string(index);
  long long reclaim_ms = static_cast<long long>(svc_.config.reclaim_after_s) * 1000;
  bool queue_ready = false;
  bool said_unavailable = false;
  while (!svc_.stopping) {
    redis_link& link = svc_.link();
    try {
      if (!queue_ready) {
        ensure_queue(link);
        queue_ready = true;
      }
      auto run = take_run(link, consumer, reclaim_ms, 1000);
      said_unavailable = false;
      if (run) handle(link, *run);
    } catch (const store_unavailable& e) {
      // Has ensure_queue called again before the next run is taken.
      queue_ready = false;
      // Logged once an outage: the flag is cleared only when take_run has returned normally.
      if (!said_unavailable) log_line(std::string("verification waits for the store: ") + e.what());
      said_unavailable = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    } catch (const std::exception& e) {
      log_line(std::string("verification: ") + e.what());
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }
}

void verify_pool::handle(redis_link& link, queued_run& run) {
  if (!run.found) {
    settle_run(link, run, "gone", "");  // only acknowledges the entry
    return;
  }
  verdict v;
  auto began = std::chrono::steady_clock::now();
  // With most_tries at 3, a verifier failure on try 1 or 2 is left for another try, on try 3 it is
  // settled, and from try 4 on the run is settled without a replay.
  if (run.tries > most_tries) {
    v = {verdict_status::unverified, "verifier-failed"};
  } else if (how_.game_binary.empty()) {
    v = {verdict_status::unverified, "no-verifier"};
  } else {
    run_claim claim;
    claim.board = run.board;
    claim.value = run.value;
    claim.game_seconds = run.game_seconds;
    claim.version = run.version;
    claim.state = run.state;
    claim.recording_gz = run.recording_gz;
    v = verify_run(how_, claim);
    if (v.status == verdict_status::unverified && v.reason == "verifier-failed" &&
        run.tries < most_tries) {
      // Our fault, not the run's: leave it taken, so that it is tried again
      // (here or by another copy) once it has waited --reclaim-after.
      log_line("run " + run.run_id + ": the verifier failed; it will be tried again");
      return;
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  run_state settled = settle_run(link, run, status_name(v.status), v.reason);
  long long now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  // A clock that runs behind at_ms would give a negative wait, so it is held at 0.
  svc_.figures.verification(settled.status, seconds, std::max(0.0, (now_ms - run.at_ms) / 1000.0));
  log_line("run " + run.run_id + " on " + run.board + " by " + run.player + ": " + settled.status +
           (v.reason.empty() ? "" : " (" + v.reason + ")") +
           (settled.rank > 0 ? ", rank " + std::to_string(settled.rank) : ""));
}

}  // namespace rankd
