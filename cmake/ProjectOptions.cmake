# Options and warnings as two INTERFACE targets that every target links; no global flags.
add_library(nimbra_options INTERFACE)
target_compile_features(nimbra_options INTERFACE cxx_std_20)

add_library(nimbra_warnings INTERFACE)
target_compile_options(nimbra_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)

set(NIMBRA_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread")
if(NIMBRA_SANITIZE)
  target_compile_options(nimbra_options INTERFACE -fsanitize=${NIMBRA_SANITIZE} -fno-omit-frame-pointer)
  target_link_options(nimbra_options INTERFACE -fsanitize=${NIMBRA_SANITIZE})
  # clang 14 fails on coroutines under the function-type check ("Cannot represent a difference
  # across sections"); the check is left out until the fuzz build has a clang that compiles them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NIMBRA_SANITIZE MATCHES "undefined")
    target_compile_options(nimbra_options INTERFACE -fno-sanitize=function)
  endif()
endif()

# The dev, tsan and release presets fail on a warning. The asan preset only reports them, as its
# instrumented build may add notes of its own; the dev build holds the same code to -Werror.
option(NIMBRA_WARNINGS_AS_ERRORS "Fail the build on a warning in our own code" OFF)
if(NIMBRA_WARNINGS_AS_ERRORS)
  target_compile_options(nimbra_warnings INTERFACE -Werror)
  # GCC notes that ThreadSanitizer cannot see the fences inside Asio; a note, not a fault of ours.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NIMBRA_SANITIZE MATCHES "thread")
    target_compile_options(nimbra_warnings INTERFACE -Wno-error=tsan)
  endif()
endif()
