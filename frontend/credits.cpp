// The credits screen: five roles in a dotted double frame.
#include "frontend/credits.h"

#include "frontend/credits_text.h"
#include "platform/graphics.h"
#include "screen/look.h"

namespace {

// Kept: the titled screens keep their small blemishes: the middle and right pieces of the top
// edge overlap, and a red dot stands left of the title.
constexpr look::Segment kFrame[] = {
    {18, 108, 95, 108},   {20, 110, 95, 110},   {18, 108, 18, 452},   {20, 110, 20, 450},
    {166, 108, 533, 108}, {165, 110, 532, 110}, {531, 108, 611, 108}, {530, 110, 610, 110},
    {612, 108, 612, 452}, {610, 110, 610, 450}, {18, 452, 611, 452},  {20, 450, 610, 450},
};

}  // namespace

void credits() {
    look::blue_background();
    look::title(180, 6, "CREDITS");
    putpixel(150, 20, RED);
    look::heading(100, 90, "Name");
    look::dotted_frame(kFrame);

    for (const CreditsRole& role : kCreditsRoles) {
        setcolor(LIGHTRED);
        settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
        outtextxy(role.x, role.y, role.heading);
        setcolor(YELLOW);
        settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 1);
        for (int i = 0; i < role.count; ++i) {
            outtextxy(role.name_x, role.first_name_y + 20 * i, role.names[i]);
        }
    }
}
