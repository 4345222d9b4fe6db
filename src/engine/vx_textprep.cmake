# Text preparation: the paragraph text filter and the work table of prepared documents
# (truncation, duplicate removal, batch exchange with preprocessing routines).
vx_core_library(vx_textprep SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TextFilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkTable.cpp
  DEPS vx_data vx_project vx_scripts vx_shellutil vx_services vx_state vx_workfolder ZLIB::ZLIB
)
