#include "http/server.h"

#include <httplib.h>

#include <algorithm>

#include "http/answers.h"
#include "http/routes.h"

namespace rankd {

namespace {

bool origin_allowed(const settings& s, const std::string& origin) {
  if (origin.empty()) return false;
  return std::any_of(s.cors_origins.begin(), s.cors_origins.end(),
                     [&](const std::string& o) { return o == "*" || o == origin; });
}

void add_cors(const settings& s, const httplib::Request& req, httplib::Response& res) {
  std::string origin = req.get_header_value("Origin");
  if (!origin_allowed(s, origin)) return;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Vary", "Origin");
  res.set_header("Access-Control-Expose-Headers", "Retry-After");
}

}  // namespace

http_front::http_front(service& svc) : svc_(svc), server_(std::make_unique<httplib::Server>()) {
  httplib::Server& s = *server_;
  int threads = svc_.config.http_threads;
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  s.set_payload_max_length(max_body_bytes);
  // A thread serves one connection until it closes or idles this long: keep
  // idle connections from holding every thread.
  s.set_keep_alive_max_count(10000);
  s.set_keep_alive_timeout(2);
  s.set_tcp_nodelay(true);  // headers and body go out apart: no wait for an ACK between them
  s.set_read_timeout(10, 0);
  s.set_write_timeout(10, 0);
  mount_routes(s, svc_);
  // Preflights of browsers from the configured origins.
  s.Options(R"(/v1/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    if (!origin_allowed(svc_.config, req.get_header_value("Origin"))) {
      answer_json(
          res, 403,
          {{"error", "forbidden-origin"}, {"message", "this origin may not call the service"}});
      return;
    }
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Content-Type, X-Alif-Player, X-Alif-Signature");
    res.set_header("Access-Control-Max-Age", "600");
  });
  // cpp-httplib bounds a body by its Content-Length only; a chunked one it
  // would read whole, whatever its size. Every client of the wire sends a
  // length, so a body without one is refused before it is read.
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (!req.has_header("Transfer-Encoding")) return httplib::Server::HandlerResponse::Unhandled;
    refuse(res, "malformed", "a body needs a Content-Length (no Transfer-Encoding)");
    res.set_header("Connection", "close");
    svc_.figures.refusal("malformed");
    svc_.figures.request("other", res.status, 0.0);
    add_cors(svc_.config, req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  s.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    add_cors(svc_.config, req, res);
  });
  // What the routes did not answer: a body too large, a call that does not exist.
  s.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty() || res.status == 204) return;
    int status = res.status;
    if (status == 413) {
      refuse(res, "too-large", "the body is larger than 256 KiB");
      svc_.figures.refusal("too-large");
    } else if (status == 404) {
      refuse(res, "no-such-call", "there is no " + req.method + " " + req.path);
    } else if (status == 400) {
      refuse(res, "malformed", "the request is not HTTP/1.1 this service reads");
      svc_.figures.refusal("malformed");
    } else {
      answer_json(res, status,
                  {{"error", status >= 500 ? "internal" : "malformed"},
                   {"message", "HTTP " + std::to_string(status)}});
    }
    res.status = status;
    add_cors(svc_.config, req, res);
    svc_.figures.request("other", status, 0.0);
  });
}

http_front::~http_front() = default;

bool http_front::bind(std::string& error) {
  if (!server_->bind_to_port(svc_.config.listen.c_str(), svc_.config.port)) {
    error =
        "rankd: cannot listen on " + svc_.config.listen + ":" + std::to_string(svc_.config.port);
    return false;
  }
  return true;
}

void http_front::run() { server_->listen_after_bind(); }

void http_front::stop() { server_->stop(); }

}  // namespace rankd
