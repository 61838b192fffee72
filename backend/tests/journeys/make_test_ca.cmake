# Run with cmake -P: makes a throw-away authority in DIR (ca.pem, ca.key) with a server certificate
# for 127.0.0.1, localhost and the maker's account host (server.pem, server.key), and OUTPUT, a C++
# source holding ca.pem, which the journeys' test build trusts beside the built-in roots.
find_program(OPENSSL openssl REQUIRED)
file(MAKE_DIRECTORY "${DIR}")
set(ec_key -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)

function(run_openssl)
  execute_process(COMMAND ${OPENSSL} ${ARGN} WORKING_DIRECTORY "${DIR}"
    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "openssl ${ARGN}: ${errors}")
  endif()
endfunction()

run_openssl(req -x509 ${ec_key} -keyout ca.key -out ca.pem -days 825
  -subj "/CN=Nimbra Journey Test Authority"
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")
file(WRITE "${DIR}/server.ext"
  "subjectAltName=IP:127.0.0.1,DNS:localhost,DNS:my.nimbra.example.net\nbasicConstraints=CA:FALSE\n"
  "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n")
run_openssl(req ${ec_key} -keyout server.key -out server.csr -subj "/CN=127.0.0.1")
run_openssl(x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 825
  -extfile server.ext -out server.pem)

file(READ "${DIR}/ca.pem" pem)
file(WRITE "${OUTPUT}"
  "// Generated at build time: the journeys' throw-away authority; do not edit.\n"
  "#include <string_view>\n\n"
  "namespace nimbra::journeys {\n\n"
  "extern const std::string_view test_authority_pem = R\"pem(${pem})pem\";\n\n"
  "}  // namespace nimbra::journeys\n")
