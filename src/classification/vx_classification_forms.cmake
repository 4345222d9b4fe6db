# The classification window with its features page and selection dialog.
find_package(Qt6 REQUIRED COMPONENTS Charts)
vx_forms_library(vx_classification_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SelectFeaturesFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FeaturesPageFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HistoryPageFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BatchAnalysisFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassificationFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassifyFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SplitFrm.cpp
  DEPS vx_classification vx_stata Qt6::Charts
)
# The chart editor on the features and history charts.
target_link_libraries(vx_classification_forms PUBLIC vx_charteditor_forms)
