#pragma once

#include <functional>

// A seam for tests only, in the Windows build: the shipped program never sets it.
namespace nimbra::platform {

// read_whole_file calls `hook` each time its open meets another program's sharing and is about to
// be tried again; an empty hook removes it.
void on_sharing_refusal_for_testing(std::function<void()> hook);

}  // namespace nimbra::platform
