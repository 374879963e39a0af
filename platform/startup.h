// Program start: reads the command line and installs the backend it asks for.
#pragma once

// Handles --help, --version, --script FILE [--wav OUT.wav]; exits with status 2 on bad
// arguments or an unreadable script and 1 when no display can be opened.
void platform_start(int argc, char** argv);
