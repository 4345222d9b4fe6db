# Widgets every grid and memo shares: the HTML cell delegate and the
# keyword-marking memo.
vx_forms_library(vx_platform_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/HtmlCellDelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeywordMemo.cpp
)
