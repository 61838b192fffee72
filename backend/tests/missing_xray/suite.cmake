# A folder of its own with every core but xray beside the suite.
set_target_properties(${suite}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY
  ${CMAKE_CURRENT_BINARY_DIR}/${suite})
nimbra_fake_cores(${suite}_tests ${CMAKE_CURRENT_BINARY_DIR}/${suite} mihomo singbox)
# Under wine the suite runs in Russian, so that the system's texts are not ASCII and the ANSI code
# page is not UTF-8.
set(suite_environment LC_ALL=ru_RU.UTF-8)
