# Every test runs in namespaces of its own whose resolver answers slowly (with_slow_dns).
set_target_properties(${suite}_tests PROPERTIES CROSSCOMPILING_EMULATOR ${dir}/with_slow_dns)
target_sources(${suite}_tests PRIVATE ${dir}/../servers/loopback.cpp)
