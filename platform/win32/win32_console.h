// Where the Windows program's messages go. Built as a window program, it has no console of
// its own: started from a console it prints there, with its output redirected it writes
// there, and started from Explorer what it would have printed on stderr is shown in a message
// box as it ends.
#pragma once

#include <string>

namespace win32_console {

// Called first thing in the program.
void attach();

// Shows `text` (the help, the version) in a box where there is no console to print it on;
// false where there is one.
bool show_text(const std::string& text);

// The session ends (a logout, a shutdown): the messages are shown in no box at the end.
void ending_session();

}  // namespace win32_console
