#include "highscore/ranking.h"

#include <cstdint>
#include <cstring>

#include "engine/rows.h"
#include "highscore/table.h"
#include "platform/graphics.h"

void refreshhighscores() {
    const std::int32_t points = punkte;
    // Kept: a score equal to the tenth entry does not enter the table.
    if (points <= scores[9].points) return;

    // Below every entry with the same points: the older entry stays above.
    int i = 8;
    while (i >= 0 && scores[i].points < points) --i;
    ++i;

    for (int j = 8; j >= i; --j) {
        std::strcpy(scores[j + 1].name, scores[j].name);
        scores[j + 1].points = scores[j].points;
    }
    scores[i].points = points;
    getname(scores[i].name);

    // Only a new best clears the screen here, as it always did; the caller clears it next.
    if (i == 0) {
        setbkcolor(BLUE);
        cleardevice();
    }
}
