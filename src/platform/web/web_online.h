// The online board's two browser pieces: calls to the ranking service over
// the page's fetch(), and the install's identity as a WebCrypto Ed25519 key.
//
// The key pair is made by the browser as non-extractable and kept, as the
// CryptoKey object itself, in an IndexedDB database of its own
// ("aliftaxi-identity"): the secret never reaches the page's script or the
// game's memory, so neither a bug of ours nor a script injected into the
// page can read it out (it can only sign while the page is open). The page
// reads it before the game starts (pre.js), so ready() answers at once once
// there is one; the first ready() without one starts making it and answers
// false until it is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/online/identity.h"
#include "platform/online/transport.h"
#include "platform/store/outbox_store.h"

namespace engine {

// Calls the page answers later: each waits under an id until its answer
// comes (from a script's callback, between frames), and is handed it on the
// game thread at the next deliver().
template <class Answer>
class page_calls {
 public:
  int start(std::function<void(const Answer&)> done) {
    const int id = next_id_++;
    waiting_[id] = std::move(done);
    return id;
  }
  void answered(int id, Answer a) {
    if (waiting_.count(id)) answers_.emplace_back(id, std::move(a));
  }
  void deliver() {
    std::vector<std::pair<int, Answer>> now;
    now.swap(answers_);
    for (auto& [id, a] : now) {
      auto it = waiting_.find(id);
      if (it == waiting_.end()) continue;
      auto done = std::move(it->second);
      waiting_.erase(it);
      done(a);
    }
  }
  int waiting() const { return static_cast<int>(waiting_.size()); }

 private:
  int next_id_ = 1;
  std::map<int, std::function<void(const Answer&)>> waiting_;
  std::vector<std::pair<int, Answer>> answers_;
};

class fetch_transport : public ranking_transport {
 public:
  fetch_transport();
  ~fetch_transport() override;
  void call(const std::string& base_url, http_request request,
            std::function<void(const http_answer&)> done) override;
  void deliver() override { calls_.deliver(); }
  int in_flight() const override { return calls_.waiting(); }

  // From the page: a call's answer (or its failure, status 0).
  void answered(int id, http_answer a) { calls_.answered(id, std::move(a)); }

 private:
  page_calls<http_answer> calls_;
};

class webcrypto_identity : public install_identity {
 public:
  webcrypto_identity();
  ~webcrypto_identity() override;
  bool ready(std::string& why) override;
  std::string public_key() const override;
  void sign(const std::string& bytes, std::function<void(const std::string&)> done) override;
  void forget() override;

  // From the page: a signature (base64, "" when signing failed).
  void signed_by_page(int id, const std::string& signature) { signatures_.answered(id, signature); }
  // Game thread, once a frame: hands over the signatures made since.
  void deliver() { signatures_.deliver(); }

 private:
  page_calls<std::string> signatures_;
};

// The outbox as the page keeps it: every change is counted, so that the
// page writes the data folder back to IndexedDB after it, as it does after a
// commit of the saved progress (a send must outlive a closed tab).
class counted_outbox : public outbox_store {
 public:
  counted_outbox(std::unique_ptr<outbox_store> inner, std::uint64_t& changes)
      : inner_(std::move(inner)), changes_(changes) {}
  std::int64_t add(outbox_record r) override { return changed(inner_->add(std::move(r))); }
  bool update(const outbox_record& r) override { return changed(inner_->update(r)); }
  std::vector<outbox_record> all() const override { return inner_->all(); }
  online_player player() const override { return inner_->player(); }
  bool set_player(const online_player& p) override { return changed(inner_->set_player(p)); }
  bool clear() override { return changed(inner_->clear()); }
  std::optional<std::string> address() const override { return inner_->address(); }
  bool set_address(const std::string& url) override { return changed(inner_->set_address(url)); }
  std::string state() const override { return inner_->state(); }

 private:
  template <class T>
  T changed(T result) {
    ++changes_;
    return result;
  }
  std::unique_ptr<outbox_store> inner_;
  std::uint64_t& changes_;
};

}  // namespace engine
