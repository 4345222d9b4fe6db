# Keyword-in-context: the core without the engine, then the window offscreen
# over a real analysis.
vx_test(test_kwic GUI SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KwicCoreTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KwicWindowTest.cpp
  LIBS vx_kwic_forms
)
add_dependencies(test_kwic TW_Common)
