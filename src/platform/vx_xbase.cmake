# Visual FoxPro tables: DBF/FPT files, the table component, xBase expressions and
# in-memory indexes.
vx_core_library(vx_xbase SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Dbf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DbfMemo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DbfIndex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XbaseExpr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XbaseTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateText.cpp
  DEPS vx_platform
)
