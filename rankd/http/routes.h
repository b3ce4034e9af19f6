// The v1 wire's calls, each a small handler: parse, check, one store call,
// answer. See docs/ranking.md for every call and refusal.
#pragma once

#include <httplib.h>

#include "service.h"

namespace rankd {

void mount_routes(httplib::Server& server, service& svc);

}  // namespace rankd
