# "start" in Clash mode finds mihomo beside the suite's executable: put the fake core there.
nimbra_fake_cores(${suite}_tests ${CMAKE_CURRENT_BINARY_DIR} xray mihomo singbox)
