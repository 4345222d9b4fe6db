# The Frequencies page: word-grid rows and status summary, option change
# tracking and main-window helpers (core); grid output, the word grid and the
# Frequencies page's widgets (offscreen).
find_package(Qt6 REQUIRED COMPONENTS Test)
vx_test(test_frequencies SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/FrequenciesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SampleProjectTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NormsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordGridActionsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SuggestionsTest.cpp
  LIBS vx_frequencies vx_package Qt6::Gui
)
# The sample tool and the text engine are run by the sample project's tests.
add_dependencies(test_frequencies vx_make_sample TW_Common)
vx_test(test_frequencies_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GridOutputTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrequencyFormsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartFileTest.cpp
  LIBS vx_frequencies_forms vx_package Qt6::Test
  GUI
)
