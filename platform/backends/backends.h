// Factories of the backends; each program's composition root (select.cpp, script_select.cpp,
// web_start.cpp) is the one place that picks one.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/backends/desktop/desktop_options.h"
#include "platform/backends/script/script.h"

// The desktop window with sound; null with `error` set when no display can be opened.
std::unique_ptr<Backend> make_desktop_backend(const desktop::Options& options, std::string* error);

// The browser page: the canvas, DOM keys, WebAudio, scores kept in the browser's storage
// (unless `keeps_table` is false: a replay's table stays in memory).
std::unique_ptr<Backend> make_web_backend(bool keeps_table = true);

// Headless: keys from the script, virtual clock, optional WAV capture of the speaker.
std::unique_ptr<Backend> make_script_backend(Script script, const std::string& wav_path);

// Headless and silent, writing nothing: reports each game of a recording as JSON at the end.
std::unique_ptr<Backend> make_check_backend(Script script);
