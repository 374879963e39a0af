// The verifier's last guard: a Landlock ruleset that forbids it every write, creation and
// removal of files, so even a verifier broken into cannot spoil the store it runs beside.
#pragma once

namespace hall {

// In the child before exec: system calls only (safe after vfork). A kernel without Landlock
// leaves the verifier to its other limits, silently.
void forbid_writes() noexcept;

}  // namespace hall
