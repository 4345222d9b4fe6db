find_package(Qt6 REQUIRED COMPONENTS Charts)
# The chart editor stands alone so that every window with a Qt Charts chart can open
# it without linking the chart windows.
vx_forms_library(vx_charteditor_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ChartEditorFrm.cpp
  DEPS Qt6::Charts
)
