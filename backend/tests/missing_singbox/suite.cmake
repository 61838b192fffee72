# A folder of its own with every core but singbox beside the suite.
set_target_properties(${suite}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY
  ${CMAKE_CURRENT_BINARY_DIR}/${suite})
nimbra_fake_cores(${suite}_tests ${CMAKE_CURRENT_BINARY_DIR}/${suite} xray mihomo)
