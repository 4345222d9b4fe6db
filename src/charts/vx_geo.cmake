# Geocoding and the mapping variables: the service's requests over the program's HTTP
# client, the keys of the cases and the storing of their coordinates, [MAPPING] and the
# projection list; the map viewer's exchange files, markers and GIS resources.
vx_core_library(vx_geo SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Geocoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MappingVariables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MapFiles.cpp
  DEPS vx_charts vx_http vx_ai vx_datawindow vx_package vx_project vx_data vx_progress vx_services
)
# The projection list ships beside the program; the first use copies it into the GIS folder.
configure_file(${PROJECT_SOURCE_DIR}/resources/gis/projections.txt
               ${CMAKE_BINARY_DIR}/bin/Resources/projections.txt COPYONLY)
