# Dialogs of the data module: the variable order.
vx_forms_library(vx_data_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/VarOrderFrm.cpp
  DEPS vx_data
)
