#include "highscore/ranking.h"

#include <cstdint>
#include <cstring>

#include "engine/rows.h"
#include "highscore/table.h"
#include "platform/graphics.h"

namespace ranking {

std::vector<score> unsaved;

int make_room(score (&table)[10], std::int32_t points) {
    // Kept: a score equal to the tenth entry does not enter the table.
    if (points <= table[9].points) return -1;

    // Below every entry with the same points: the older entry stays above.
    int i = 8;
    while (i >= 0 && table[i].points < points) --i;
    ++i;

    for (int j = 8; j >= i; --j) {
        std::strcpy(table[j + 1].name, table[j].name);
        table[j + 1].points = table[j].points;
    }
    table[i].points = points;
    return i;
}

}  // namespace ranking

void refreshhighscores() {
    const int i = ranking::make_room(scores, punkte);
    if (i < 0) return;
    getname(scores[i].name);
    ranking::unsaved.push_back(scores[i]);

    // Only a new best clears the screen here, as it always did; the caller clears it next.
    if (i == 0) {
        setbkcolor(BLUE);
        cleardevice();
    }
}
