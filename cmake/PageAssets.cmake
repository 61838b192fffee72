# Page files compiled into a program: nimbra_embed_assets(<target> FOLDER <dir> [FUNCTION <name>]
# [FILES <file>...] [DEPENDS <target or file>...]) makes the static library <target>, whose
# generated source defines the asset table of the folder's files (or of FILES alone). The embedder
# runs on every build, so files that appear in the folder later are noticed; it rewrites the
# source only when the files have changed.
function(nimbra_embed_assets target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER;FUNCTION" "FILES;DEPENDS")
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  set(function_args)
  if(arg_FUNCTION)
    set(function_args --function ${arg_FUNCTION})
  endif()
  add_custom_target(${target}_embed
    COMMAND nimbra-embed-assets ${function_args} ${generated} ${arg_FOLDER} ${arg_FILES}
    BYPRODUCTS ${generated}
    DEPENDS nimbra-embed-assets ${arg_DEPENDS}
    COMMENT "Embedding the files of ${arg_FOLDER}"
    VERBATIM)
  add_library(${target} STATIC ${generated})
  add_dependencies(${target} ${target}_embed)
  target_link_libraries(${target} PRIVATE nimbra_core)
endfunction()
