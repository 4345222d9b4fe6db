find_package(Qt6 REQUIRED COMPONENTS Test Network)
vx_test(test_platform SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AnsiCodecTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TablesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessengerTest.cpp
  LIBS vx_platform vx_tables vx_messenger PkgConfig::VX_LIBZIP Qt6::Test Qt6::Network
)

# Arbitrary bytes at a messenger's socket (test-only, never run by ctest), seeds in
# tests/fixtures/messenger:
#   build/fuzz/bin/fuzz_messenger -max_total_time=300 corpus/ tests/fixtures/messenger
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_messenger ${CMAKE_CURRENT_LIST_DIR}/MessengerFuzz.cpp)
  target_compile_options(fuzz_messenger PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_messenger PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_messenger PRIVATE vx_messenger Qt6::Network)
  set_target_properties(fuzz_messenger PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
