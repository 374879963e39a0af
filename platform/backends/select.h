#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/script.h"

struct BackendChoice {
    std::optional<Script> script;  // headless when set
    std::string wav_path;          // speaker capture of a headless run
};

// Takes the script over, so a headless run holds it once.
std::unique_ptr<Backend> select_backend(BackendChoice choice, std::string* error);
