// bloxen-hall: the hall of fame of BLOXEN X.
#include <string>
#include <vector>

#include "hall/options.h"
#include "hall/server.h"

int main(int argc, char** argv) {
    hall::ParsedOptions parsed =
        hall::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.exit_status >= 0) return parsed.exit_status;
    return hall::serve(parsed.options);
}
