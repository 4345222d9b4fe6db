vx_test(test_rtf SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RtfReaderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RichTextTest.cpp
  LIBS vx_rtf
)

# Fuzz target (test-only, never run by ctest): build with clang, e.g.
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
#   cmake --build build/fuzz --target fuzz_rtf
#   build/fuzz/bin/fuzz_rtf -max_total_time=300 corpus/ tests/fixtures/rtf
# Inputs that failed go to tests/fixtures/rtf/fuzz/, which test_rtf reads back.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # The reader's sources are compiled in so that the fuzzer sees their coverage.
  add_executable(fuzz_rtf ${CMAKE_CURRENT_LIST_DIR}/RtfFuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/RtfReader.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/RtfCodePage.cpp)
  target_compile_options(fuzz_rtf PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_rtf PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_rtf PRIVATE vx_platform)
  set_target_properties(fuzz_rtf PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
