// The desktop's way to the ranking service: libcurl on a worker thread of its
// own, so no call ever waits on the game thread. TLS certificates and host
// names are verified, the usual proxy variables (https_proxy, no_proxy, ...)
// are honoured, only http and https are spoken and redirects are not followed.
#pragma once

#include <memory>

#include "platform/online/transport.h"

namespace engine {

struct curl_timeouts {
  long connect_ms = 5000;
  long whole_ms = 20000;
};

std::unique_ptr<ranking_transport> make_curl_transport(curl_timeouts t = {});

}  // namespace engine
