#include "platform/online_desktop/curl_transport.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {

namespace {

// Limit on an answer's body, 1 MiB; a longer one fails the call.
constexpr std::size_t largest_answer = 1u << 20;

// One call on its way through the queues. It owns its url, headers and body, so the pointers
// libcurl is given stay valid for the whole transfer.
struct job {
  std::string url;
  http_request request;
  std::function<void(const http_answer&)> done;
  http_answer answer;
};

// libcurl's global setup is done once per process, however many transports are made.
std::once_flag curl_started;

class curl_transport final : public ranking_transport {
 public:
  explicit curl_transport(curl_timeouts t) : timeouts_(t) {
    std::call_once(curl_started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Started in the constructor's body, when the queues, the lock and the flag it uses already
    // exist.
    worker_ = std::thread([this] { work(); });
  }
  ~curl_transport() override {
    {
      // Set under the lock, so the worker cannot check the flag, miss the change and then sleep
      // through the notify.
      std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    // The wait is short even in mid-transfer, as progress() sees the flag and aborts.
    worker_.join();
  }

  void call(const std::string& base_url, http_request request,
            std::function<void(const http_answer&)> done) override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      std::string url = base_url;
      while (!url.empty() && url.back() == '/') url.pop_back();
      todo_.push_back({url + request.path, std::move(request), std::move(done), {}});
      ++in_flight_;
    }
    wake_.notify_one();
  }

  void deliver() override {
    std::deque<job> finished;
    {
      std::lock_guard<std::mutex> hold(lock_);
      // The answers are taken out first and the lock let go, because a callback may start another
      // call(), which takes the same lock.
      finished.swap(done_);
    }
    for (job& j : finished) {
      // Counted down before the callback, so in_flight() read inside it no longer includes this
      // call.
      --in_flight_;
      j.done(j.answer);
    }
  }

  int in_flight() const override { return in_flight_; }

 private:
  // libcurl may hand over the body in many pieces. Returning fewer bytes than given makes it fail
  // the transfer, and perform() then reports status 0.
  static std::size_t body_in(char* data, std::size_t size, std::size_t n, void* to) {
    auto* a = static_cast<http_answer*>(to);
    if (a->body.size() + size * n > largest_answer) return 0;  // ends the call
    a->body.append(data, size * n);
    return size * n;
  }
  // Gets one header line at a time, not zero-terminated, hence the copy. "Retry-After: 30" matches
  // in any case and sets 30; a date in its place is no number and leaves -1, as does a wait of a
  // day or more.
  static std::size_t header_in(char* data, std::size_t size, std::size_t n, void* to) {
    auto* a = static_cast<http_answer*>(to);
    const std::string line(data, size * n);
    static constexpr char name[] = "retry-after:";
    if (line.size() > sizeof name - 1) {
      bool same = true;
      for (std::size_t k = 0; k + 1 < sizeof name && same; ++k)
        same = std::tolower(static_cast<unsigned char>(line[k])) == name[k];
      if (same) {
        char* end = nullptr;
        const double s = std::strtod(line.c_str() + sizeof name - 1, &end);
        if (end != line.c_str() + sizeof name - 1 && s >= 0 && s < 86400) a->retry_after = s;
      }
    }
    return size * n;
  }
  // libcurl calls this during the transfer, on the worker and without the lock, which is why
  // stopping_ is atomic.
  static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<curl_transport*>(self)->stopping_ ? 1 : 0;  // non-zero aborts
  }

  // Worker thread only. Fills j.answer with either a status or an error; an HTTP status such as
  // 404 is an answer, not an error.
  void perform(job& j) {
    CURL* c = curl_easy_init();
    if (!c) {
      j.answer.error = "libcurl did not start";
      return;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers =
        curl_slist_append(headers, "Expect:");  // the body goes at once, no 100-continue round
    for (const auto& [name, value] : j.request.headers)
      headers = curl_slist_append(headers, (name + ": " + value).c_str());
    curl_easy_setopt(c, CURLOPT_URL, j.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without this libcurl may use signals for its timeouts, which does not suit a process with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeouts_.connect_ms);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeouts_.whole_ms);
    // Sets the method word itself; POSTFIELDS below would otherwise make each call with a body a
    // POST.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, j.request.method.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    if (j.request.method != "GET") {
      // libcurl does not copy these bytes, and with the size given it does not look for a
      // terminator.
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, j.request.body.data());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(j.request.body.size()));
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &curl_transport::body_in);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &j.answer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &curl_transport::header_in);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &j.answer);
    // Progress is off by default, and progress() would then not be called.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &curl_transport::progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
      j.answer.status = static_cast<int>(status);
    } else {
      // Drops a partial body or Retry-After that came in before the failure, so status 0 carries
      // only the error.
      j.answer = {};
      j.answer.error = curl_easy_strerror(rc);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
  }

  // The lock is held only to move jobs in and out, never during perform(), so call() and deliver()
  // do not wait on the network.
  void work() {
    for (;;) {
      job j;
      {
        std::unique_lock<std::mutex> hold(lock_);
        wake_.wait(hold, [this] { return stopping_ || !todo_.empty(); });
        if (stopping_) return;
        j = std::move(todo_.front());
        todo_.pop_front();
      }
      perform(j);
      std::lock_guard<std::mutex> hold(lock_);
      done_.push_back(std::move(j));
    }
  }

  curl_timeouts timeouts_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<job> todo_, done_;
  std::atomic<bool> stopping_{false};
  int in_flight_ = 0;  // game thread only
  std::thread worker_;
};

}  // namespace

std::unique_ptr<ranking_transport> make_curl_transport(curl_timeouts t) {
  return std::make_unique<curl_transport>(t);
}

}  // namespace engine
