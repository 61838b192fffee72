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
