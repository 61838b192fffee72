# The journeys: the program's test build driven through WebDriver in a real window, with a local
# HTTPS server, listeners standing for servers and the fake cores.
set(journey_dir ${CMAKE_CURRENT_BINARY_DIR}/journeys)
set(journey_ca_source ${journey_dir}/test_authority.cpp)
add_custom_command(OUTPUT ${journey_ca_source} ${journey_dir}/server.pem ${journey_dir}/server.key
  COMMAND ${CMAKE_COMMAND} -DDIR=${journey_dir} -DOUTPUT=${journey_ca_source}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/journeys/make_test_ca.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/journeys/make_test_ca.cmake
  COMMENT "Making the journeys' throw-away authority")

add_executable(nimbra-journey journeys/program/main.cpp ${journey_ca_source})
target_link_libraries(nimbra-journey
  PRIVATE nimbra_app_automation nimbra_page_files nimbra_pictures nimbra_warnings)
set_target_properties(nimbra-journey PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${journey_dir})
add_dependencies(nimbra-journey nimbra-fake-core)

# Each journey is a test of its own, in namespaces of its own (in_namespace) on a display of its own
# (with_display). WebDriver's Python client is Debian's, so the system's python3 runs them. The time
# limit is far above a passing journey's, so that its own waits end first and say what they missed.
find_program(NIMBRA_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(journey_sources ${CMAKE_CURRENT_SOURCE_DIR}/journeys)
set(journey_names new_user manual_subscription auto_option settings_window quit bad_input)
foreach(name IN LISTS journey_names)
  add_test(NAME journey_${name}
    COMMAND ${journey_sources}/in_namespace ${journey_sources}/hosts
      ${CMAKE_CURRENT_SOURCE_DIR}/support/with_display
      ${NIMBRA_SYSTEM_PYTHON} ${journey_sources}/journeys_test.py
      $<TARGET_FILE:nimbra-journey> $<TARGET_FILE:nimbra-fake-core>
      ${journey_dir}/server.pem ${journey_dir}/server.key ${PROJECT_SOURCE_DIR}/build/artefacts/journeys
      ${name})
  set_tests_properties(journey_${name} PROPERTIES TIMEOUT 600 LABELS journeys
    FIXTURES_REQUIRED journeys)
endforeach()
add_test(NAME journeys_left_nothing
  COMMAND ${NIMBRA_SYSTEM_PYTHON} ${journey_sources}/left_nothing.py ${journey_dir})
set_tests_properties(journeys_left_nothing PROPERTIES LABELS journeys FIXTURES_CLEANUP journeys)

# The shipped program never lets a WebDriver session in: it does not even link the call. A failed
# nm, or one that lists nothing, fails the test too.
set(no_automation_call [=[
symbols=$(nm -D --undefined-only "$1") && [ -n "$symbols" ] &&
  ! printf '%s\n' "$symbols" | grep automation]=])
add_test(NAME shipped_program_has_no_automation
  COMMAND sh -c "${no_automation_call}" sh $<TARGET_FILE:nimbra>)
set_tests_properties(shipped_program_has_no_automation PROPERTIES LABELS journeys)
