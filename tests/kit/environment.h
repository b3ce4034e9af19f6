// Setting and clearing an environment variable on every system (Windows has
// _putenv_s in place of setenv and unsetenv).
#pragma once

#include <cstdlib>
#include <string>

namespace test_kit {

inline void set_env(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

inline void unset_env(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");  // an empty value removes it
#else
  unsetenv(name);
#endif
}

// Sets a variable for a scope and puts back what was there before.
class scoped_env {
 public:
  scoped_env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    set_env(name, value);
  }
  ~scoped_env() { had_ ? set_env(name_, old_.c_str()) : unset_env(name_); }
  scoped_env(const scoped_env&) = delete;
  scoped_env& operator=(const scoped_env&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace test_kit
