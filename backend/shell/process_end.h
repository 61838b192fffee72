#pragma once

namespace nimbra::shell {

// Flushes the standard streams and ends the process with `code` at once, without running the
// toolkit's or the static objects' teardown (worker threads may still hold them).
[[noreturn]] void end_process(int code);

}  // namespace nimbra::shell
