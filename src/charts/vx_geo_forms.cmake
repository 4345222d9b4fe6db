# "Geocoding", its results and failure windows, and "Geographic information".
vx_forms_library(vx_geo_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GeocodingFrm.cpp
  DEPS vx_geo vx_shell_forms
)
