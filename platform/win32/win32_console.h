// Where the Windows program's messages go. Built as a window program, it has no console of
// its own: started from a console it prints there, with its output redirected it writes
// there, and started from Explorer what it would have printed on stderr is shown in a message
// box as it ends.
#pragma once

namespace win32_console {

// Called first thing in the program.
void attach();

}  // namespace win32_console
