# No desktop shell in the Windows build yet.
if(WIN32)
  return()
endif()

# The fixture folder, embedded by the real asset embedder.
nimbra_embed_assets(page_services_fixture FOLDER ${dir}/fixture
  FUNCTION nimbra::testing::fixture_assets)
target_link_libraries(${suite}_tests PRIVATE page_services_fixture)
target_compile_definitions(${suite}_tests PRIVATE NIMBRA_FIXTURE_DIR="${dir}/fixture")
