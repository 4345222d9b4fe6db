# Co-occurrence core: pair coefficients and the pair table, the item and case
# similarity matrices with their work files, average-linkage clustering, the
# dendrogram drawing, multidimensional scaling, the maps and their video.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
find_package(spectra REQUIRED NO_MODULE)
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::VX_PUGIXML)
  pkg_check_modules(VX_PUGIXML REQUIRED IMPORTED_TARGET GLOBAL pugixml)
endif()
pkg_check_modules(VX_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
vx_core_library(vx_cooccurrence SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Coefficients.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrossArray.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Clustering.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DendrogramLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CooccurrenceMatrix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatisticsTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DendrogramWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Mds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CooccurrenceMaps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MapDrawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MapVideo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClusterQuality.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HeatMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemMatrix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UnitHits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Proximity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClusterNaming.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CircularDendrogram.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClusterCharts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatrixComparison.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkDiagram.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatrixComparisonRun.cpp
  DEPS vx_runconfig vx_twcommon vx_data vx_lists vx_progress vx_services vx_platform Eigen3::Eigen
       Spectra::Spectra PkgConfig::VX_FFMPEG PkgConfig::VX_PUGIXML
)
