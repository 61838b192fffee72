# Run with cmake -P: writes OUTPUT, a C++ source holding every certificate in the folder ROOTS_DIR
# (*.crt, sorted by name) as one PEM text, the program's built-in list of trusted roots.
file(GLOB certificates "${ROOTS_DIR}/*.crt")
list(SORT certificates)
list(LENGTH certificates count)
if(count EQUAL 0)
  message(FATAL_ERROR "no root certificates found in ${ROOTS_DIR}")
endif()

set(body "")
foreach(certificate IN LISTS certificates)
  file(READ "${certificate}" pem)
  string(STRIP "${pem}" pem)
  string(APPEND body "    R\"pem(${pem}\n)pem\"\n")
endforeach()

file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time from ${ROOTS_DIR}; do not edit.\n"
  "#include \"platform/builtin_roots.h\"\n\n"
  "namespace nimbra::platform {\n\n"
  "const std::string_view builtin_roots_pem =\n${body};\n\n"
  "const std::size_t builtin_roots_count = ${count};\n\n"
  "}  // namespace nimbra::platform\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
