find_package(Qt6 REQUIRED COMPONENTS Test)
vx_test(test_data SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DataModuleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StataTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VarorderTest.cpp
  LIBS vx_data vx_stata Qt6::Test
)
vx_test(test_data_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/VarOrderFrmTest.cpp
  LIBS vx_data_forms Qt6::Test
  GUI
)

# Fuzz target of the Stata reader (never run by ctest), built by the sanitizer preset (clang):
#   make sanitize
#   build/sanitize/bin/fuzz_stata -max_total_time=300 corpus/ tests/fixtures/stata
# Inputs that crashed become fixtures of StataTest's hostile-file cases.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_stata ${CMAKE_CURRENT_LIST_DIR}/StataFuzz.cpp)
  target_compile_options(fuzz_stata PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_stata PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_stata PRIVATE vx_stata)
  set_target_properties(fuzz_stata PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
