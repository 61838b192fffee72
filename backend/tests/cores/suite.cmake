# The commands find the cores beside their own executable: put the fake core there.
nimbra_fake_cores(${suite}_tests ${CMAKE_CURRENT_BINARY_DIR} xray mihomo singbox)
if(WIN32)
  # The quit job resets the system proxy in the current user's registry, shared by every test
  # process under one wine prefix.
  set(suite_resource_lock current_user_registry)
endif()
