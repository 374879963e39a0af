#include "platform/backends/script/script_shot.h"

#include <cstdio>
#include <cstdlib>

#include "platform/data_file.h"
#include "platform/file_links.h"
#include "platform/frame.h"
#include "platform/png_image.h"
#include "platform/shown.h"

void write_shot(const Script& script, const ScriptLine& line) {
    const std::string path(line.path);
    std::string error;
    const std::string table = data_file::table_path();
    // A name that leads nowhere (too long, say) is refused for what it is, not taken for the
    // table's.
    if (!file_links::target(path, &error)) {
        error = "shot " + error;
    } else if (!table.empty() && file_links::same_file(path, table)) {
        error = "shot " + shown::name(path) +
                ": that is the high-score table, which a shot never replaces";
    } else if (write_png(path, screen_frame, &error)) {
        return;
    }
    std::fprintf(stderr, "%s:%zu: %s\n", shown::name(script.file).c_str(), line.line_no,
                 error.c_str());
    std::exit(2);
}
