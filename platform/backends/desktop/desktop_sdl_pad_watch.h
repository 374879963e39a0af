// Gamepads without polling while none is connected. SDL looks for new controllers only when
// asked, which would mean waking up every few seconds in a menu left alone; instead a thread
// sleeps on the kernel's notices of new input devices and wakes the event loop only then.
#pragma once

#include <atomic>
#include <thread>

namespace desktop {

class SdlPadWatch {
  public:
    // Starts watching; `wake` is called (from the watching thread) when input devices
    // change, a few times over the next second, as the system sets a new device up.
    explicit SdlPadWatch(void (*wake)());
    ~SdlPadWatch();
    SdlPadWatch(const SdlPadWatch&) = delete;
    SdlPadWatch& operator=(const SdlPadWatch&) = delete;

    static constexpr char kInputDir[] = "/dev/input";

    // Whether input devices changed since the last call.
    bool take_change() { return changed_.exchange(false); }

    // Whether `dir` holds an event device this process may read: SDL can open no controller
    // but such a one, so its controller support (a database of mappings parsed into memory,
    // and the device manager's library) is started only once one is there. Keyboards and
    // mice are usually not readable for a player; a controller is, as the system grants it.
    static bool readable_device(const char* dir);

  private:
    void run(void (*wake)());

    int notify_ = -1;
    bool watching_input_ = false;  // else /dev, until the directory for them comes
    int stop_[2] = {-1, -1};
    std::atomic<bool> changed_{false};
    std::thread thread_;
};

}  // namespace desktop
