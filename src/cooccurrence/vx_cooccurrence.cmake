# Co-occurrence core: pair coefficients and the pair table, the item and case
# similarity matrices with their work files, average-linkage clustering and the
# dendrogram drawing.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
vx_core_library(vx_cooccurrence SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Coefficients.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrossArray.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Clustering.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DendrogramLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CooccurrenceMatrix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatisticsTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DendrogramWindow.cpp
  DEPS vx_runconfig vx_twcommon vx_data vx_lists vx_progress vx_services Eigen3::Eigen
)
