// Gamepads without polling while none is connected. SDL looks for new controllers only when
// asked, which would mean waking up every few seconds in a menu left alone; instead a thread
// sleeps on the kernel's notices of new input devices and wakes the event loop only then.
#pragma once

#include <thread>

namespace desktop {

class PadWatch {
  public:
    // Starts watching; `wake` is called (from the watching thread) when input devices
    // change, a few times over the next second, as the system sets a new device up.
    explicit PadWatch(void (*wake)());
    ~PadWatch();
    PadWatch(const PadWatch&) = delete;
    PadWatch& operator=(const PadWatch&) = delete;

  private:
    void run(void (*wake)());

    int notify_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace desktop
