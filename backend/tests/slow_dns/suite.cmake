# Every test runs in namespaces of its own whose resolver answers slowly (with_slow_dns); the
# Windows build runs there under wine.
if(WIN32)
  set(slow_dns_runner ${dir}/with_slow_dns wine)
else()
  set(slow_dns_runner ${dir}/with_slow_dns)
endif()
set_target_properties(${suite}_tests PROPERTIES CROSSCOMPILING_EMULATOR "${slow_dns_runner}")
target_sources(${suite}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/servers/loopback.cpp)
