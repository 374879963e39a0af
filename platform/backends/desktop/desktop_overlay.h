// What the window draws over the picture and never into the frame (so screenshots never show
// it): the dimmed picture of a pause with "PAUSED" or the keys panel of F1, and a short
// notice for a key of the window ("Sound off", "Screenshot saved") or a save that failed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backends/desktop/desktop_host.h"

namespace desktop {

struct Overlay {
    enum Panel : std::uint8_t { None, Paused, Keys };
    Panel panel = None;  // any panel dims the picture
    std::string notice;  // its lines apart by '\n'; none when empty
    bool operator==(const Overlay&) const = default;
};

// Ink for the overlay's text, in the canvas's own words.
struct Inks {
    std::uint32_t shadow = 0;
    std::uint32_t text = 0;
    std::uint32_t heading = 0;
    std::uint32_t ground = 0;  // under the keys panel
};

// Draws the panel over the picture placed at `place`.
void draw_panel(const Canvas& canvas, const OutRect& place, Overlay::Panel panel, const Inks& ink);
// Where the notice goes at the foot of the picture, its shadow included; as large as the
// picture wants, smaller where its longest line would not fit.
OutRect notice_rect(const OutRect& place, const std::string& notice);
// Draws the notice there.
void draw_notice(const Canvas& canvas, const OutRect& place, const std::string& notice,
                 const Inks& ink);

}  // namespace desktop
