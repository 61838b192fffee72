# The commands find the cores beside their own executable: put the fake core there.
nimbra_fake_cores(${suite}_tests ${CMAKE_CURRENT_BINARY_DIR} xray mihomo singbox)
