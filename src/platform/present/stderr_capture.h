// Catches what libraries write straight to standard error (the audio
// library's own complaints while it looks for a device), so that they can
// go to our log file instead of the player's terminal.
#pragma once

#include <string>
#include <vector>

namespace engine {

class stderr_capture {
 public:
  stderr_capture();   // from here on, standard error goes to a scratch file
  ~stderr_capture();  // standard error is back, whatever happened
  stderr_capture(const stderr_capture&) = delete;
  stderr_capture& operator=(const stderr_capture&) = delete;

  // Ends the capture: the lines written meanwhile, without empty ones.
  std::vector<std::string> finish();

 private:
  int saved_ = -1;  // the real standard error while capturing
  int scratch_ = -1;
};

// Writes one line of the game's own to the real standard error, even while
// another thread has it captured (the audio device opens in the background).
void write_to_stderr(const std::string& line);

}  // namespace engine
