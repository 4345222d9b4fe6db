# The "Correspondence Analysis" window (TPcoDLG) and its chart options dialog.
vx_forms_library(vx_correspondence_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CorrespondenceFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PcoChartOptFrm.cpp
  DEPS vx_correspondence vx_cooccurrence_forms vx_dictionaries vx_data
)
