# The "Cooccurrences" window (TDendrogram) with its dendrogram and statistics
# pages, the mapping page, and the cluster dialogs.
find_package(Qt6 REQUIRED COMPONENTS Svg Charts)
vx_forms_library(vx_cooccurrence_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ClusterDialogsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DendrogramFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MapPageFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SilhouetteFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HeatMapFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CoocMatrixFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProximityFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PairStatisticsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CircularFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClusterChartsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiagramFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ComparisonDialogsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CompareMatrixFrm.cpp
  DEPS vx_cooccurrence vx_shellutil_forms vx_data vx_package vx_dictionaries vx_platform_forms vx_datawindow
  DEPS vx_cooccurrence vx_charts_forms vx_shellutil_forms vx_data vx_package vx_dictionaries vx_platform_forms vx_datawindow
       Qt6::Svg Qt6::Charts
)
