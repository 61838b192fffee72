# The Windows build takes the header-only libraries from Debian's headers through a folder of links,
# never -I/usr/include, whose glibc headers would shadow MinGW's. GoogleTest is built from the
# sources that Debian's googletest package ships.
set(NIMBRA_HEADER_LINKS ${CMAKE_BINARY_DIR}/header-links)
file(MAKE_DIRECTORY ${NIMBRA_HEADER_LINKS})
foreach(name boost nlohmann spdlog fmt)
  if(NOT EXISTS ${NIMBRA_HEADER_LINKS}/${name})
    file(CREATE_LINK /usr/include/${name} ${NIMBRA_HEADER_LINKS}/${name} SYMBOLIC)
  endif()
endforeach()

add_library(Boost::headers INTERFACE IMPORTED)
target_include_directories(Boost::headers SYSTEM INTERFACE ${NIMBRA_HEADER_LINKS})
target_compile_definitions(Boost::headers INTERFACE _WIN32_WINNT=0x0A00)
target_link_libraries(Boost::headers INTERFACE ws2_32 mswsock)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${NIMBRA_HEADER_LINKS})

add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${NIMBRA_HEADER_LINKS})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)

add_library(spdlog::spdlog INTERFACE IMPORTED)
target_include_directories(spdlog::spdlog SYSTEM INTERFACE ${NIMBRA_HEADER_LINKS})
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_HEADER_ONLY)
target_link_libraries(spdlog::spdlog INTERFACE fmt::fmt)

if(NIMBRA_BUILD_TESTS)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
