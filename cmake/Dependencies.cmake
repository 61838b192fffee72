# Every outside library in one place. scripts/setup installs them from Debian's packages.
find_package(Threads REQUIRED)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsDependencies.cmake)
else()
  find_package(Boost 1.81 REQUIRED)
  find_package(nlohmann_json 3.11 REQUIRED)
  find_package(fmt REQUIRED)
  find_package(spdlog REQUIRED)
  find_package(CURL 7.85 REQUIRED)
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

# Brotli for the page files; GTK 3, WebKitGTK 4.1 and Xlib for the desktop shell. The Windows build
# has the back end alone so far.
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(NIMBRA_BROTLI_ENC REQUIRED IMPORTED_TARGET libbrotlienc)
  pkg_check_modules(NIMBRA_BROTLI_DEC REQUIRED IMPORTED_TARGET libbrotlidec)
  pkg_check_modules(NIMBRA_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1>=2.40 x11)
  # Name lookups that run side by side and can be cancelled.
  pkg_check_modules(NIMBRA_CARES REQUIRED IMPORTED_TARGET libcares)
endif()
