// A gamepad as the keys it stands for (keys/key_pad.h): its buttons as they are pressed and let
// go, its left stick as it leans past the dead zone.
#pragma once

#include <array>
#include <cstdint>

#include "platform/backends/desktop/desktop_host.h"
#include "platform/backends/keys/key_pad.h"
#include "platform/backends/keys/key_rules.h"

namespace desktop {

class Pads {
  public:
    static constexpr int kDeadZone = key_pad::kDeadZone;

    explicit Pads(key_rules::Input& keys) : keys_(keys) {}

    // PadDown, PadUp, PadMotion and PadRemoved events.
    void handle(const Event& event, std::int64_t now_ms);
    // Every control counts as let go (the window lost the keyboard).
    void release_all();

  private:
    struct Stick {
        int pad = -1;
        int x = 0, y = 0;  // -1, 0, 1 along each axis
    };
    Stick& stick_of(int pad);

    key_rules::Input& keys_;
    std::array<Stick, 4> sticks_{};
};

}  // namespace desktop
