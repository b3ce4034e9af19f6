// Player names: 1 to 16 characters after Unicode NFC, no control or
// bidi-override characters, not only spaces. Arabic and Japanese welcome.
#pragma once

#include <optional>
#include <string>

namespace rankd {

struct name_check {
  std::optional<std::string> name;  // the NFC form, when it is allowed
  std::string why;                  // what is wrong, when it is not
};

name_check check_name(const std::string& utf8);

}  // namespace rankd
