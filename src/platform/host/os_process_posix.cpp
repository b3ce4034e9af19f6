/*
 * Arguments pass through unchanged, streams need no setup, and SIGPIPE is ignored for the whole
 * process.
 */
#include <csignal>

#include "platform/host/os_process.h"

namespace engine {

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void attach_text_streams(bool) {}

void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace engine
