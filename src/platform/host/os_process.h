// What the program asks of its system at the start, where Linux and Windows
// differ: its arguments in UTF-8, text streams that carry "\n" as it is (and,
// for a Windows program started from a console, that console), a bot that
// stops reading not ending the game (a fresh temporary folder: store/plain_files.h).
#pragma once

#include <string>
#include <vector>

namespace engine {

// The arguments after the program's name, as UTF-8.
std::vector<std::string> program_arguments(int argc, char** argv);

// Makes standard input, output and error carry "\n" unchanged and, with
// `to_console`, ties those that lead nowhere (a Windows window program's) to
// the console that started the program.
void attach_text_streams(bool to_console);

// Writes to a closed pipe fail instead of ending the process.
void ignore_broken_pipes();

}  // namespace engine
