# The crosstab window of the Crosstab page and the independent variables chooser.
vx_forms_library(vx_crosstab_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CrosstabFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChooseIndepFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopWordFrm.cpp
  DEPS vx_crosstab vx_shellutil_forms
)
