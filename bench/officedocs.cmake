# Books and office documents: a 300-chapter EPUB read into a buffer; 200 DOC files converted by
# LibreOffice in one run.
vx_bench(bench_officedocs SOURCES ${CMAKE_CURRENT_LIST_DIR}/OfficeDocsBench.cpp LIBS vx_import
         PkgConfig::VX_LIBZIP)
file(RELATIVE_PATH _vx_fixtures_rel ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${PROJECT_SOURCE_DIR}/tests/fixtures)
target_compile_definitions(bench_officedocs PRIVATE VX_FIXTURE_DIR="${_vx_fixtures_rel}")
