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

std::unique_ptr<Backend> select_backend(const BackendChoice& choice, std::string* error);
