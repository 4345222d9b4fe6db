# The sample data archive "Resources/Verbolex Data.ZIP" of the program folder,
# built at build time by the program's own package and model code from
# resources/sample/austen.tsv, so that it always matches the current formats.
# A first start unpacks it into the projects folder.
add_executable(vx_make_sample ${PROJECT_SOURCE_DIR}/src/tools/make-sample/MakeSample.cpp)
target_link_libraries(vx_make_sample PRIVATE vx_package vx_dictionaries vx_data PkgConfig::VX_LIBZIP)
target_compile_options(vx_make_sample PRIVATE ${VX_WARNINGS})
set_target_properties(vx_make_sample PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(VX_SAMPLE_SOURCE ${PROJECT_SOURCE_DIR}/resources/sample/austen.tsv)
set(VX_SAMPLE_ARCHIVE "${CMAKE_BINARY_DIR}/bin/Resources/Verbolex Data.ZIP")
# The exclusion lists made by scripts/make-stoplists go into its Dictionaries folder.
file(GLOB VX_STOP_LISTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/stoplists/*.stop)
add_custom_command(
  OUTPUT ${VX_SAMPLE_ARCHIVE}
  COMMAND vx_make_sample ${VX_SAMPLE_SOURCE} ${VX_SAMPLE_ARCHIVE}
          ${PROJECT_SOURCE_DIR}/resources/stoplists
  DEPENDS vx_make_sample ${VX_SAMPLE_SOURCE} ${VX_STOP_LISTS}
  COMMENT "Building the sample project"
  VERBATIM)
add_custom_target(vx_sample_data ALL DEPENDS ${VX_SAMPLE_ARCHIVE})
