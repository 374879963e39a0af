#include "platform/backends/script/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/backends/script/script_table.h"
#include "platform/backends/script/us_keys.h"
#include "platform/bios_clock.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/shown.h"

namespace {

// Most keystrokes one `key` line may queue; the buffer keeps only 15 of them anyway.
constexpr std::uint32_t kMaxCount = 1000;
// Longest single wait: a whole day of ticks.
constexpr std::uint32_t kMaxWait = kTicksPerDay;

#ifdef _WIN32
// Binary: the text as it is, carriage returns and a Ctrl+Z too.
constexpr int kReadFlags = O_RDONLY | O_BINARY | O_NOINHERIT;
#else
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC;
#endif

// Mended: an error line quotes a bad word only in part. It quoted the word whole, megabytes
// of it from a broken file, which the WebAssembly build could not even hold.
using shown::quoted;

struct Parser {
    const std::string& file;
    std::size_t line_no;
    std::string* error;

    bool fail(const std::string& message) {
        if (error) *error = shown::name(file) + ":" + std::to_string(line_no) + ": " + message;
        return false;
    }

    bool number(std::string_view text, std::uint32_t max, const char* what, std::uint32_t* out) {
        std::uint64_t v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v > max) {
            return fail(std::string(what) + " must be a number from 0 to " + std::to_string(max) +
                        ", not " + quoted(text));
        }
        *out = std::uint32_t(v);
        return true;
    }
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits off the first blank-separated word.
std::string_view take_word(std::string_view* rest) {
    *rest = trim(*rest);
    const std::size_t end = rest->find_first_of(" \t");
    const std::string_view word = rest->substr(0, end);
    *rest = end == std::string_view::npos ? std::string_view() : trim(rest->substr(end));
    return word;
}

std::string code_point_name(char32_t cp) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", unsigned(cp));
    return name;
}

// Every character must be well-formed UTF-8 and have a code page 437 byte.
bool check_typed(Parser& p, std::string_view raw, std::string_view typed) {
    for (std::size_t at = 0; at < typed.size();) {
        char32_t cp = 0;
        const std::size_t len = cp437::decode_one(typed, at, &cp);
        if (len == 0) {
            const std::size_t column = std::size_t(typed.data() - raw.data()) + at + 1;
            return p.fail("type: not valid UTF-8 at column " + std::to_string(column));
        }
        if (cp != 0 && cp437::from_unicode(cp) == 0) {
            return p.fail("cannot type " + code_point_name(cp) +
                          ": code page 437 has no such character");
        }
        at += len;
    }
    return true;
}

bool parse_line(Parser& p, std::string_view raw, std::optional<ScriptLine>* out) {
    std::string_view text = raw;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    const std::string_view bare = trim(text);
    if (bare.empty() || bare.front() == '#') return true;

    ScriptLine line;
    line.kind = ScriptLine::Seed;
    line.line_no = p.line_no;
    std::string_view rest = bare;
    const std::string_view cmd = take_word(&rest);
    if (cmd == "seed") {
        if (!p.number(rest, 0xFFFFFFFFu, "seed", &line.value)) return false;
    } else if (cmd == "clock") {
        line.kind = ScriptLine::Clock;
        if (!p.number(rest, kTicksPerDay - 1, "clock tick", &line.value)) return false;
    } else if (cmd == "wait") {
        line.kind = ScriptLine::Wait;
        if (!p.number(rest, kMaxWait, "wait ticks", &line.value)) return false;
    } else if (cmd == "key") {
        line.kind = ScriptLine::Keys;
        const std::string_view name = take_word(&rest);
        const auto word = us_keys::named(name);
        if (!word) return p.fail("unknown key name " + quoted(name));
        line.key = *word;
        line.value = 1;
        if (!rest.empty() && !p.number(rest, kMaxCount, "key count", &line.value)) return false;
    } else if (cmd == "raw") {
        line.kind = ScriptLine::Keys;
        std::uint32_t scan = 0;
        std::uint32_t chr = 0;
        const std::string_view first = take_word(&rest);
        if (!p.number(first, 255, "scan code", &scan)) return false;
        if (!p.number(rest, 255, "character code", &chr)) return false;
        line.key = keyboard::word(int(scan), int(chr));
        line.value = 1;
    } else if (cmd == "type") {
        line.kind = ScriptLine::Keys;
        // Everything after "type " is typed, blanks included.
        const std::size_t at = text.find("type");
        std::string_view typed = text.substr(at + 4);
        if (!typed.empty()) typed.remove_prefix(1);
        if (!check_typed(p, raw, typed)) return false;
        line.typed = typed;
    } else if (cmd == "shot") {
        line.kind = ScriptLine::Shot;
        if (rest.empty()) return p.fail("shot needs a file name");
        // Mended: a shot's file name must be UTF-8. The WebAssembly build wrote another name,
        // with the bad bytes replaced, than the native one; every build now refuses it.
        for (std::size_t at = 0; at < rest.size();) {
            char32_t cp = 0;
            const std::size_t len = cp437::decode_one(rest, at, &cp);
            if (len == 0) return p.fail("shot: the file name is not valid UTF-8");
            at += len;
        }
        line.path = rest;
    } else {
        return p.fail("unknown command " + quoted(cmd) +
                      " (expected seed, clock, key, raw, type, wait or shot)");
    }
    *out = line;
    return true;
}

// From `*at`, the next line that does something, moving `*at` and `*line_no` past it; at the
// end `*at` goes past the text. False on a bad line.
bool read_next(std::string_view text, const std::string& file, std::size_t* at,
               std::size_t* line_no, std::optional<ScriptLine>* out, std::string* error) {
    out->reset();
    Parser p{file, *line_no, error};
    while (*at <= text.size() && !*out) {
        const std::size_t end = text.find('\n', *at);
        // Mended: a script is whole lines. A recording cut off inside its last line (a full
        // disk) was refused whole, or replayed "key right" as "key r"; a last line without
        // its line feed is now no line, and the script ends before it.
        if (end == std::string_view::npos) {
            *at = text.size() + 1;
            break;
        }
        const std::string_view raw = text.substr(*at, end - *at);
        *at = end + 1;
        p.line_no = ++*line_no;
        if (!parse_line(p, raw, out)) return false;
    }
    return true;
}

// The table a script carries: a "# DATA.BLS" comment and the "#|" comments right after it.
bool read_table(Script* script, std::string* error) {
    Parser p{script->file, 0, error};
    bool open = false;
    for (std::size_t at = 0; at < script->text.size();) {
        ++p.line_no;
        const std::size_t end = script->text.find('\n', at);
        if (end == std::string::npos) break;  // no line without its line feed
        std::string_view raw = std::string_view(script->text).substr(at, end - at);
        at = end + 1;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        if (trim(raw) == script_table::kStart) {
            if (script->table) return p.fail("a second DATA.BLS block");
            script->table.emplace();
            open = true;
            continue;
        }
        open = open && raw.substr(0, script_table::kLine.size()) == script_table::kLine;
        std::string message;
        if (open && !script_table::add_line(raw.substr(script_table::kLine.size()), &*script->table,
                                            &message)) {
            return p.fail(message);
        }
    }
    return true;
}

std::optional<Script> checked(Script script, std::string* error) {
    if (!read_table(&script, error)) return std::nullopt;
    const std::size_t last = script.text.rfind('\n');
    const std::string_view tail =
        std::string_view(script.text).substr(last == std::string::npos ? 0 : last + 1);
    if (!trim(tail).empty()) {
        script.cut_line = std::size_t(std::count(script.text.begin(), script.text.end(), '\n')) + 1;
    }
    std::size_t at = 0;
    std::size_t line_no = 0;
    std::optional<ScriptLine> line;
    do {
        if (!read_next(script.text, script.file, &at, &line_no, &line, error)) {
            return std::nullopt;
        }
    } while (line);
    return script;
}

}  // namespace

std::optional<Script> parse_script(std::string_view text, const std::string& file,
                                   std::string* error) {
    return checked(Script{file, std::string(text)}, error);
}

// Mended: a script has a size limit. One without an end (a device such as /dev/zero) was read
// until the memory ran out; a script is now a plain file or a pipe of at most
// kMaxScriptBytes, refused with one line otherwise.
std::optional<Script> load_script(const std::string& file, std::string* error,
                                  std::size_t most_bytes) {
    const auto cannot_read = [&] {
        *error = shown::name(file) + ":0: cannot read script: " + std::strerror(errno);
        return std::nullopt;
    };
    const auto too_big = [&](int fd) {
        ::close(fd);
        *error = shown::name(file) + ":0: larger than " + std::to_string(most_bytes) + " bytes";
        return std::nullopt;
    };
    const int fd = ::open(file.c_str(), kReadFlags);
    if (fd < 0) return cannot_read();
    Script script{file, {}};
    struct stat info {};
    if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode) &&
        !S_ISDIR(info.st_mode)) {
        ::close(fd);
        *error = shown::name(file) + ":0: cannot read script: not a plain file or a pipe";
        return std::nullopt;
    }
    if (S_ISREG(info.st_mode)) {
        if (std::uint64_t(info.st_size) > most_bytes) return too_big(fd);
        script.text.reserve(std::size_t(info.st_size));
    }
    // Read straight into the one string the run keeps; a directory fails here (EISDIR).
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return cannot_read();
        }
        if (n == 0) break;
        script.text.append(chunk, std::size_t(n));
        // A file that grows, or no plain file at all, is held to the same limit.
        if (script.text.size() > most_bytes) return too_big(fd);
    }
    ::close(fd);
    return checked(std::move(script), error);
}

std::optional<ScriptLine> ScriptReader::next() {
    std::optional<ScriptLine> line;
    // A parsed script has no bad line; should one turn up, the script ends there.
    if (!read_next(script_->text, script_->file, &at_, &line_no_, &line, nullptr)) {
        at_ = script_->text.size() + 1;
        return std::nullopt;
    }
    return line;
}

std::uint16_t typed_key(std::string_view typed, std::size_t* at) {
    char32_t cp = 0;
    const std::size_t len = cp437::decode_one(typed, *at, &cp);
    *at += len == 0 ? 1 : len;
    const std::uint8_t code = cp437::from_unicode(cp);
    const std::uint8_t scan = code < 0x80 ? us_keys::scan_code(char(code)) : 0;
    return keyboard::word(scan, code);
}
