# Correspondence analysis of a crosstab: the engine (decomposition and reciprocal
# averaging), the analysis state of the correspondence window and its maths.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
find_package(spectra REQUIRED NO_MODULE)
vx_core_library(vx_correspondence SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Correspondence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorrespondenceWindow.cpp
  DEPS vx_services vx_data vx_datawindow Eigen3::Eigen Spectra::Spectra
)
