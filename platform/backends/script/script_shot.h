// A `shot` line of a headless run: the frame written as a PNG where the line names.
#pragma once

#include "platform/backends/script/script.h"

// A picture is never written over the high-score table, whatever a script names; a shot that
// cannot be written ends the run (status 2) with the line's place and why.
void write_shot(const Script& script, const ScriptLine& line);
