#include "verify/verify.h"

namespace rankd {

const char* status_name(verdict_status s) {
  switch (s) {
    case verdict_status::verified: return "verified";
    case verdict_status::rejected: return "rejected";
    case verdict_status::unverified: return "unverified";
  }
  return "unverified";
}

verdict verify_run(const verify_settings&, const run_claim&) {
  return {verdict_status::unverified, "not-built-yet"};
}

}  // namespace rankd
