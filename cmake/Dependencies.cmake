# Every outside library in one place. scripts/setup installs them from Debian's packages.
find_package(Threads REQUIRED)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsDependencies.cmake)
else()
  find_package(Boost 1.81 REQUIRED)
  find_package(nlohmann_json 3.11 REQUIRED)
  find_package(fmt REQUIRED)
  find_package(spdlog REQUIRED)
  if(NIMBRA_BUILD_TESTS)
    find_package(GTest REQUIRED)
  endif()
  if(NIMBRA_BUILD_BENCH)
    find_package(benchmark REQUIRED)
  endif()
endif()

# Asio is used header-only; coroutine support comes with C++20.
add_library(nimbra_asio INTERFACE)
target_link_libraries(nimbra_asio INTERFACE Boost::headers Threads::Threads)
target_compile_definitions(nimbra_asio INTERFACE BOOST_ASIO_NO_DEPRECATED)
