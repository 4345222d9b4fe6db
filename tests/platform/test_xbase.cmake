vx_test(test_xbase SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DbfTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XbaseExprTest.cpp
  LIBS vx_xbase
)

# Fuzz target (test-only, never run by ctest), built by the sanitizer preset (clang):
#   make sanitize
#   build/sanitize/bin/fuzz_xbase -max_total_time=300 corpus/ tests/fixtures/xbase
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_xbase ${CMAKE_CURRENT_LIST_DIR}/XbaseFuzz.cpp)
  target_compile_options(fuzz_xbase PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_xbase PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_xbase PRIVATE vx_xbase)
  set_target_properties(fuzz_xbase PROPERTIES EXCLUDE_FROM_ALL ON)
endif()

# The readers that opening a project package runs on outside bytes, seeds in
# tests/fixtures/package:
#   build/sanitize/bin/fuzz_package -max_total_time=300 corpus/ tests/fixtures/package
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_package ${CMAKE_CURRENT_LIST_DIR}/PackageFuzz.cpp)
  target_compile_options(fuzz_package PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_package PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_package PRIVATE vx_xbase vx_platform)
  set_target_properties(fuzz_package PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
