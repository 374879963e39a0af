/*
 * Asks the kernel for its Landlock version, builds a ruleset of the write rights that version
 * knows and puts the calling thread under it for good. The restriction outlives exec, so the
 * program started next runs under it too.
 */
#include "hall/no_writes.h"

#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace hall {
namespace {

// From Landlock's third version on (Linux 6.2), truncation too.
constexpr std::uint64_t kTruncate = 1ULL << 14;

}  // namespace

void forbid_writes() noexcept {
    // With this flag no ruleset is made: the call returns the version, or a negative number
    // without Landlock.
    long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) return;
    landlock_ruleset_attr attr{};
    attr.handled_access_fs = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                             LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                             LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                             LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                             LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
    // Added by version, since an older kernel refuses the whole ruleset over one right it does not
    // know.
    if (abi >= 2) attr.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3) attr.handled_access_fs |= kTruncate;
    // No rule grants any of them back: they are refused everywhere.
    int ruleset = int(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
    if (ruleset < 0) return;
    // An unprivileged process may not restrict itself before this is set.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
        syscall(SYS_landlock_restrict_self, ruleset, 0);
    close(ruleset);
}

}  // namespace hall
