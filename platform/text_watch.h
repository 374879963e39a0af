// Someone outside the game hearing of the text it draws, where and what: the check of a
// recording reads each game's score and its end from what the game shows, as a person
// watching the screen would, so that the game need not report anything.
#pragma once

namespace text_watch {

using Watcher = void (*)(int x, int y, const char* text);

// From now on `watcher` hears of every text drawn; null for nobody.
void set(Watcher watcher);

}  // namespace text_watch
