# The quit job stops the cores that a test starts: put the fake core beside the suite.
nimbra_fake_cores(${suite}_tests ${CMAKE_CURRENT_BINARY_DIR} xray mihomo singbox)
if(WIN32)
  # The suite writes the current user's registry, which every test process under one wine
  # prefix shares.
  set(suite_resource_lock current_user_registry)
endif()
