# No desktop shell in the Windows build yet.
if(WIN32)
  return()
endif()

# The real shell under a display: the in-process suite runs through the display wrapper (each
# test in a process of its own), and the program built with the test page is driven from outside.
set(with_display ${CMAKE_CURRENT_SOURCE_DIR}/support/with_display)
nimbra_embed_assets(desktop_test_page FOLDER ${dir}/page)
target_link_libraries(${suite}_tests PRIVATE nimbra_app desktop_test_page nimbra_pictures
  PkgConfig::NIMBRA_GTK)
set(suite_runner ${with_display})
# Time limits far above a passing run's, which on a machine under several times its load may spend
# a minute before its first test starts: the tests' own waits end first and say what they missed.
set(suite_timeout 300)

# The tests of a display without a tray host run there alone. The display is made for them, so a
# skip here (NIMBRA_TRAY_HOST not arriving) is a failure, as is no test.
set(suite_test_filter "-without_tray_host.*")
add_test(NAME desktop_without_tray_host
  COMMAND ${with_display} --no-tray-host $<TARGET_FILE:${suite}_tests>
    --gtest_filter=without_tray_host.*)
set_tests_properties(desktop_without_tray_host PROPERTIES TIMEOUT ${suite_timeout} LABELS ${suite}
  FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]|\\[==========\\] 0 tests from")

add_executable(nimbra-test-page ${PROJECT_SOURCE_DIR}/backend/src/main/program/main.cpp)
target_link_libraries(nimbra-test-page PRIVATE nimbra_app desktop_test_page nimbra_pictures)
add_test(NAME desktop_program
  COMMAND ${with_display} python3 ${dir}/program_test.py $<TARGET_FILE:nimbra-test-page>
    $<TARGET_FILE:nimbra> ${PROJECT_SOURCE_DIR}/build/artefacts)
set_tests_properties(desktop_program PROPERTIES TIMEOUT 600 LABELS ${suite})
