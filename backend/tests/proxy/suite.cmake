# The quit job stops the cores that a test starts: put the fake core beside the suite.
nimbra_fake_cores(${suite}_tests ${CMAKE_CURRENT_BINARY_DIR} xray mihomo singbox)
