#include "platform/startup.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backends/check/check_recording.h"
#include "platform/backends/select.h"
#ifdef _WIN32
#include "platform/win32/win32_console.h"
#endif
#include "platform/data_dir.h"
#include "platform/data_file.h"
#include "platform/file_links.h"

namespace {

struct Settings {
    // Given but empty is a file name too (one that cannot be read), not "none".
    std::optional<std::string> script_path;
    std::optional<std::string> wav_path;
    std::optional<std::string> record_path;
    std::optional<std::string> replay_path;
    std::optional<std::string> save_table_path;
    std::optional<std::string> check_path;
    std::optional<std::string> hall;
    std::optional<std::string> send_path;
    std::optional<std::string> name;
    bool mute = false;
    bool fullscreen = false;
    bool user_data = false;
    bool working_dir = false;
    bool help = false;
    bool version = false;
};

// One row per option: its name, the name of its value (null for none), its help line, what it
// sets, and the rules of its use.
struct Option {
    const char* name;
    const char* value;
    const char* help;
    void (*apply)(Settings&, const char* value);
    bool needs_script = false;  // only with --script
    bool writes = false;        // its value is a file it writes, which needs a name
    bool runs = false;          // it says what the program runs: one such option at a time
};

constexpr Option kOptions[] = {
    {"--fullscreen", nullptr, "start in fullscreen",
     [](Settings& s, const char*) { s.fullscreen = true; }},
    {"--mute", nullptr, "start with the sound off (F8 turns it on)",
     [](Settings& s, const char*) { s.mute = true; }},
    {"--user-data", nullptr,
     "keep DATA.BLS and screenshots in the per-user data directory\n"
#ifdef _WIN32
     "                   (%APPDATA%\\bloxen)",
#else
     "                   ($XDG_DATA_HOME/bloxen, else ~/.local/share/bloxen;\n"
     "                   the default of an installed program)",
#endif
     [](Settings& s, const char*) { s.user_data = true; }},
    {"--working-dir", nullptr,
     "keep DATA.BLS and screenshots in the working directory, as the DOS game\n"
#ifdef _WIN32
     "                   did (the default)",
#else
     "                   did (the default of the program in its build tree)",
#endif
     [](Settings& s, const char*) { s.working_dir = true; }},
    {"--script", "FILE", "run headless: keys from FILE, a virtual clock, no window or sound",
     [](Settings& s, const char* v) { s.script_path = v; }, false, false, true},
    {"--wav", "OUT.wav", "with --script: record the speaker as 16-bit mono 44100 Hz PCM",
     [](Settings& s, const char* v) { s.wav_path = v; }, true, true},
    {"--save-table", "OUT", "with --script: save the table to OUT, never to DATA.BLS",
     [](Settings& s, const char* v) { s.save_table_path = v; }, true, true},
    {"--record", "FILE", "play in the window and write the session to FILE as a script",
     [](Settings& s, const char* v) { s.record_path = v; }, false, true, true},
    {"--replay", "FILE", "watch a recording in the window (Escape stops; writes no files)",
     [](Settings& s, const char* v) { s.replay_path = v; }, false, false, true},
    {"--check", "FILE",
     "check a recording headless, writing nothing: its games as one line of JSON",
     [](Settings& s, const char* v) { s.check_path = v; }},
    {"--hall", "URL", "send each game that ended in the window to the hall of fame at URL",
     [](Settings& s, const char* v) { s.hall = v; }},
    {"--send", "FILE", "with --hall: send a recording made earlier and print the answer",
     [](Settings& s, const char* v) { s.send_path = v; }},
    {"--name", "NAME", "with --send: the name for its games that did not rank",
     [](Settings& s, const char* v) { s.name = v; }},
    {"--help", nullptr, "show this help", [](Settings& s, const char*) { s.help = true; }},
    {"--version", nullptr, "show the version", [](Settings& s, const char*) { s.version = true; }},
};

constexpr const char* kKeys =
    "\n"
    "Keys in the menu:\n"
    "  Up, Down         move the selection\n"
    "  Space            choose\n"
    "Keys in a game:\n"
    "  Left, Right      move the piece\n"
    "  Up, Space        turn the piece\n"
    "  Down             drop the piece\n"
    "  ]                faster (the second key right of P: + on a German keyboard)\n"
    "  /                slower (the key left of the right Shift: - on a German keyboard)\n"
    "  Escape           end the program\n"
    "Entering a name:   type up to ten characters, Backspace, Enter\n"
    "Other screens:     any key goes back\n"
    "Keys of the window:\n"
    "  Alt+Enter, F11   fullscreen on or off\n"
    "  F12              screenshot (bloxen-YYYYMMDD-HHMMSS.png where DATA.BLS is)\n"
    "  F8               sound on or off\n"
    "  Pause            pause; any key goes on (leaving the window pauses too)\n"
    "  F1               these keys over the picture, until the next key\n"
#ifndef _WIN32
    "Gamepad:\n"
    "  D-pad, left stick  the arrow keys\n"
    "  A, Start           Space\n"
    "  X, B               Enter, Backspace (to finish a name)\n"
    "  Back               Escape\n"
    "  Right shoulder     faster\n"
    "  Left shoulder      slower\n"
#endif
    ;

std::string usage_text() {
    std::string text =
        "usage: bloxen [OPTION]...\n"
        "\n"
        "Plays BLOXEN X in a window.\n"
        "\n";
    for (const Option& o : kOptions) {
        std::string left = std::string("  ") + o.name;
        if (o.value) left += std::string(" ") + o.value;
        // Pads the left part to 19 columns, or to one blank past a longer one: "  --mute" has 8
        // characters and gets 11 blanks, "  --save-table OUT" has 18 and gets one. The second line
        // of the --user-data help is indented to the same column.
        left.resize(std::max<std::size_t>(left.size() + 1, 19), ' ');
        text += left + o.help + "\n";
    }
    return text + kKeys;
}

// Writes `text` to stdout and ends the program: status 1 when it could not be written.
[[noreturn]] void print_and_exit(const std::string& text) {
#ifdef _WIN32
    // Started from Explorer or a shortcut there is no console: the text shows in a box.
    if (win32_console::show_text(text)) std::exit(0);
#endif
    const bool ok =
        std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!ok) std::fputs("bloxen: cannot write to standard output\n", stderr);
    std::exit(ok ? 0 : 1);
}

// parse relies on this not returning: it uses found right after the null check.
[[noreturn]] void usage_error(const std::string& message) {
    std::fprintf(stderr, "bloxen: %s\nusage: bloxen [OPTION]... ('bloxen --help' lists them)\n",
                 message.c_str());
    std::exit(2);
}

// What the command line gave: the value of each option given ("" for one that takes none).
using Given = std::array<std::optional<std::string>, std::size(kOptions)>;

Settings parse(int argc, char** argv, Given* given) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] == std::string("-h") ? "--help" : argv[i];
        std::size_t found = std::size(kOptions);
        for (std::size_t o = 0; o < std::size(kOptions); ++o) {
            if (arg == kOptions[o].name) found = o;
        }
        if (found == std::size(kOptions)) usage_error("unknown argument '" + arg + "'");
        const Option& option = kOptions[found];
        const char* value = "";
        if (option.value) {
            if (i + 1 == argc) {
                const std::string what = option.value;
                usage_error(arg + " needs " +
                            (what == "URL"    ? "a URL"
                             : what == "NAME" ? "a name"
                                              : "a file name"));
            }
            value = argv[++i];
        }
        (*given)[found] = value;
        option.apply(settings, value);
    }
    return settings;
}

// The rules of kOptions' last columns, in its order.
void check_usage(const Given& given) {
    bool script = false;
    for (std::size_t o = 0; o < std::size(kOptions); ++o) {
        if (given[o] && kOptions[o].name == std::string_view("--script")) script = true;
    }
    std::vector<std::string> runs;
    int running = 0;
    for (std::size_t o = 0; o < std::size(kOptions); ++o) {
        const Option& option = kOptions[o];
        if (option.runs) {
            runs.push_back(option.name);
            if (given[o]) ++running;
        }
        if (!given[o]) continue;
        if (option.needs_script && !script)
            usage_error(std::string(option.name) + " needs --script");
        if (option.writes && given[o]->empty()) {
            usage_error(std::string(option.name) + " needs a file name");
        }
    }
    if (running > 1) {
        std::string names;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            names += (r == 0 ? "" : r + 1 == runs.size() ? " and " : ", ") + runs[r];
        }
        usage_error(names + " go one at a time");
    }
}

// The tables a session works on, and the script it runs (a replay's too), loaded: a script
// that cannot be read ends the program here.
void set_up_script_and_table(const Settings& settings, BackendChoice* choice) {
    // A recording holds the table the game read; a script that carries one starts from it.
    if (settings.record_path) data_file::use_copy(std::nullopt, false);
    // A replay works on a copy of the table in memory, never on the file.
    if (settings.replay_path) data_file::use_copy(std::nullopt, true);
    if (!settings.script_path && !settings.replay_path && !settings.check_path) return;
    std::string error;
    choice->replay = settings.replay_path.has_value();
    choice->check = settings.check_path.has_value();
    const std::string path = settings.replay_path.value_or(
        settings.script_path.value_or(settings.check_path.value_or("")));
    choice->script =
        choice->check ? check::load_recording(path, &error) : load_script(path, &error);
    if (!choice->script) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    if (choice->script->cut_line) {
        std::fprintf(stderr, "%s:%zu: the last line has no line feed and is not run\n",
                     choice->script->file.c_str(), choice->script->cut_line);
    }
    // Mended: a script that carries its own table never writes DATA.BLS. Run headless in the
    // player's folder, a shared recording replaced the player's table with its own outcome;
    // its saves now stay in memory, and go to a file only when asked.
    if (choice->script->table) data_file::use_copy(choice->script->table, true);
    // A check starts from an empty table otherwise: DATA.BLS is neither read nor saved.
    if (choice->check && !choice->script->table) data_file::use_copy(std::string(), true);
    if (settings.save_table_path) {
        if (!choice->script->table) data_file::use_copy(std::nullopt, true);
        data_file::set_save_path(*settings.save_table_path);
    }
}

// Where the files go: as asked on the command line, else as the settings file says (for the
// window), else by the kind of program: an installed one in the per-user data directory,
// the one in its build tree and the portable Windows one in the working directory.
bool wants_user_data(const Settings& settings) {
    if (settings.user_data || settings.working_dir) return settings.user_data;
    if (!settings.script_path && !settings.check_path) {
        if (const std::optional<bool> remembered = remembered_user_data()) return *remembered;
    }
    return data_dir::installed();
}

// std::atexit takes a function without arguments, so this looks up the installed backend when the
// program exits.
void shutdown_backend() {
    backend().shutdown();
}

}  // namespace

void platform_start(int argc, char** argv) {
#ifdef _WIN32
    win32_console::attach();
#endif
#ifdef SIGXFSZ
    // Mended: a file-size limit is a full disk. Going past one (ulimit -f) killed the program
    // without a word, leaving a WAV whose header claimed no sound and a save's temporary file;
    // now the write fails (EFBIG) and is handled as a full disk is.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    Given given;
    const Settings settings = parse(argc, argv, &given);
    if (settings.help) print_and_exit(usage_text());
    if (settings.version) print_and_exit(std::string("bloxen ") + BLOXEN_VERSION + "\n");
    if (settings.check_path && argc != 3) usage_error("--check goes alone");
    check_usage(given);
    if (settings.hall && !hall_address(*settings.hall)) {
        usage_error("--hall " + *settings.hall +
                    ": a hall's address begins with http:// or https://");
    }
    if (settings.send_path && !settings.hall) usage_error("--send needs --hall");
    if (settings.name && !settings.send_path) usage_error("--name needs --send");
    if (settings.send_path) {
        send_recording(*settings.send_path, *settings.hall, settings.name.value_or(""));
    }
    if (settings.hall && (settings.script_path || settings.record_path || settings.replay_path ||
                          settings.check_path)) {
        usage_error(
            "--hall sends the games played in the window: not with --script, --record, "
            "--replay or --check");
    }

    if (settings.user_data && settings.working_dir) {
        usage_error("--user-data and --working-dir go one at a time");
    }
    if (wants_user_data(settings)) {
        std::string error;
        if (const std::optional<std::string> dir = data_dir::user_directory(&error)) {
            data_dir::set(*dir);
        } else {
            // The game still runs; its scores are then not kept.
            std::fprintf(stderr, "bloxen: %s; scores will not be saved\n", error.c_str());
            data_dir::set_unavailable();
        }
    }

    // Mended: no file of the program's is written over the table. `--record DATA.BLS` (or a
    // name that leads there) emptied the table at the start and the save then overwrote the
    // recording: both were lost.
    const std::string table = data_file::table_path();
    for (const auto& [option, path] :
         {std::pair{"--record", settings.record_path}, {"--wav", settings.wav_path}}) {
        if (path && !table.empty() && file_links::same_file(*path, table)) {
            usage_error(std::string(option) + " " + *path + ": that is the high-score table " +
                        table + "; choose another file");
        }
    }

    BackendChoice choice;
    choice.wav_path = settings.wav_path.value_or("");
    choice.desktop.mute = settings.mute;
    choice.desktop.fullscreen = settings.fullscreen;
    if (const char* log = std::getenv("BLOXEN_LATENCY_LOG")) choice.desktop.latency_log = log;
    choice.record_path = settings.record_path.value_or("");
    choice.hall = settings.hall.value_or("");
    set_up_script_and_table(settings, &choice);
    std::string error;
    std::unique_ptr<Backend> chosen = select_backend(std::move(choice), &error);
    if (!chosen) {
        std::fprintf(stderr, "bloxen: %s\n", error.c_str());
        std::exit(1);
    }
    install_backend(std::move(chosen));
    std::atexit(shutdown_backend);
}
