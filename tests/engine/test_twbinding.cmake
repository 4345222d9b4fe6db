# The engine binding against the real engine and two incomplete stand-ins.
foreach(count 3 5)
  add_library(twcommon_stub_${count} SHARED ${CMAKE_CURRENT_LIST_DIR}/TwcommonStub.cpp)
  target_compile_definitions(twcommon_stub_${count} PRIVATE STUB_ENTRY_POINTS=${count})
  set_target_properties(twcommon_stub_${count} PROPERTIES CXX_VISIBILITY_PRESET hidden)
endforeach()

vx_test(test_twbinding SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TwBindingTest.cpp
  LIBS vx_twcommon
)
add_dependencies(test_twbinding TW_Common twcommon_stub_3 twcommon_stub_5)
