/*
 * Connects the engine to the page's scripts for network calls and for signing. A request goes out
 * through an EM_JS function under an integer id, and the page answers by calling one of the
 * exported C functions at the bottom with the same id. Those reach the live object through a
 * file-level pointer and only queue the answer; the caller's callback runs at a later deliver(),
 * never inside the page's own call.
 */
#include "platform/web/web_online.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>

namespace engine {

namespace {

// The page's answers carry an id but no object, so the exported functions find their target here:
// the instance constructed last, or null when there is none, and then the answer is dropped.
fetch_transport* the_transport = nullptr;
webcrypto_identity* the_identity = nullptr;

// Headers as a JSON object, for the page.
std::string headers_json(const std::vector<std::pair<std::string, std::string>>& headers) {
  const auto quoted = [](const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
      if (c == '"' || c == '\\') out += '\\';
      // The cast matters for UTF-8: bytes from 0x80 up are negative where char is signed, and
      // would be dropped by a plain comparison.
      if (static_cast<unsigned char>(c) >= 0x20) out += c;  // headers hold no control characters
    }
    return out + "\"";
  };
  // Starting with a fixed entry lets each further header simply follow a comma: a pair X, 1 gives
  // {"Content-Type":"application/json","X":"1"}.
  std::string out = "{\"Content-Type\":\"application/json\"";
  for (const auto& [k, v] : headers) out += "," + quoted(k) + ":" + quoted(v);
  return out + "}";
}

// One call through the page's fetch() (online.js); the answer comes back
// through aliftaxi_fetch_done.
EM_JS(void, page_fetch,
      (int id, const char* url, const char* method, const char* headers, const char* body,
       int body_len),
      {
        Module.aliftaxiFetch(id, UTF8ToString(url), UTF8ToString(method), UTF8ToString(headers),
                             HEAPU8.slice(body, body + body_len));
      });

// The key pair of online.js's aliftaxiIdentity (read from IndexedDB before main).
EM_JS(int, page_identity_ready, (),
      { return Module.aliftaxiIdentity && Module.aliftaxiIdentity.publicKey ? 1 : 0; });
EM_JS(int, page_identity_failed, (),
      { return Module.aliftaxiIdentity && Module.aliftaxiIdentity.failed ? 1 : 0; });
EM_JS(void, page_identity_make, (), {
  if (Module.aliftaxiIdentity) Module.aliftaxiIdentity.make();
});
EM_JS(void, page_identity_forget, (), {
  if (Module.aliftaxiIdentity) Module.aliftaxiIdentity.forget();
});
// Returns a _malloc'd, zero-terminated copy that the caller must free; it is an empty string while
// there is no key. The extra byte holds the terminator.
EM_JS(char*, page_public_key, (), {
  const k = (Module.aliftaxiIdentity && Module.aliftaxiIdentity.publicKey) || "";
  const n = lengthBytesUTF8(k) + 1;
  const p = _malloc(n);
  stringToUTF8(k, p, n);
  return p;
});
// slice() copies the bytes out of the heap, so signing can go on after the C++ buffer is gone.
EM_JS(void, page_sign, (int id, const char* bytes, int len),
      { Module.aliftaxiSign(id, HEAPU8.slice(bytes, bytes + len)); });

}  // namespace

fetch_transport::fetch_transport() { the_transport = this; }
fetch_transport::~fetch_transport() {
  // A newer instance may have taken the pointer over; only the current holder clears it.
  if (the_transport == this) the_transport = nullptr;
}

void fetch_transport::call(const std::string& base_url, http_request request,
                           std::function<void(const http_answer&)> done) {
  // The callback is stored before the page is called, because answered() ignores an id that is not
  // waiting.
  const int id = calls_.start(std::move(done));
  std::string url = base_url;
  while (!url.empty() && url.back() == '/') url.pop_back();
  // No slash is added here, so the path must bring its own: base "host//" and path "/a" give
  // "host/a".
  url += request.path;
  page_fetch(id, url.c_str(), request.method.c_str(), headers_json(request.headers).c_str(),
             request.body.data(), static_cast<int>(request.body.size()));
}

webcrypto_identity::webcrypto_identity() { the_identity = this; }
webcrypto_identity::~webcrypto_identity() {
  if (the_identity == this) the_identity = nullptr;
}

bool webcrypto_identity::ready(std::string& why) {
  if (page_identity_ready()) return true;
  if (page_identity_failed()) {
    why = "this browser cannot make an Ed25519 key (WebCrypto)";
    return false;
  }
  page_identity_make();
  why = "the browser is still making the key";
  return false;
}

std::string webcrypto_identity::public_key() const {
  char* k = page_public_key();
  std::string out = k;
  // Freed only after `out` has copied the text.
  std::free(k);
  return out;
}

void webcrypto_identity::sign(const std::string& bytes,
                              std::function<void(const std::string&)> done) {
  page_sign(signatures_.start(std::move(done)), bytes.data(), static_cast<int>(bytes.size()));
}

void webcrypto_identity::forget() { page_identity_forget(); }

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void aliftaxi_fetch_done(int id, int status, const char* body,
                                                         double retry_after, const char* error) {
  if (!engine::the_transport) return;
  engine::http_answer a;
  a.status = status;
  // Building a std::string from a null pointer is undefined, so null becomes "".
  a.body = body ? body : "";
  a.retry_after = retry_after;
  a.error = error ? error : "";
  engine::the_transport->answered(id, std::move(a));
}

extern "C" EMSCRIPTEN_KEEPALIVE void aliftaxi_signed(int id, const char* signature) {
  if (engine::the_identity) engine::the_identity->signed_by_page(id, signature ? signature : "");
}
