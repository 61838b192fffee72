# Every test runs in namespaces of its own whose resolver is the test's own (with_slow_dns); the
# Windows build runs there under wine. The run makes that resolver, so a test that finds none fails.
set(suite_runner ${dir}/with_slow_dns)
set(suite_entry_environment NIMBRA_SLOW_DNS_REQUIRED=1)
target_sources(${suite}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/servers/loopback.cpp)
