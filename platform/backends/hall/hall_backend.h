// The window sends each game that ended in it to a hall of fame: the session is recorded in
// memory, and each return to the menu after a game hands that game's recording to a thread
// of its own, which sends it and has the window say the answer ("Hall: rank 4 of the day").
// A recording waits in a folder until the hall has answered it; what could not go (no
// network) is sent at the next start.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

// Wraps `window`; `unsent` is the folder for the recordings not answered yet ("" for none:
// they are then lost when the program ends).
std::unique_ptr<Backend> make_hall_sender(std::unique_ptr<Backend> window, std::string hall,
                                          std::string unsent);
