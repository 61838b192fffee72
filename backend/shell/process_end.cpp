/*
 * Ends the process after flushing both the C++ and the C output buffers, because std::_Exit
 * flushes nothing itself.
 */
#include "shell/process_end.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace nimbra::shell {

void end_process(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace nimbra::shell
