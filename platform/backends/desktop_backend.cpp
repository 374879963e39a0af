// Placeholder until the desktop backend lands.
#include "platform/backends/backends.h"
std::unique_ptr<Backend> make_desktop_backend(std::string* error) {
    *error = "cannot open a window: no desktop backend built";
    return nullptr;
}
