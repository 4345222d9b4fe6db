# "Geocoding", its results and failure windows, "Geographic information", "Mapping" and
# "Automatic Generation".
vx_forms_library(vx_geo_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GeocodingFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GISMappingFrm.cpp
  DEPS vx_geo vx_shell_forms vx_dictionaries
)
