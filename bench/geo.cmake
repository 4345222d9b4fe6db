# Geocoding and maps: keys and storing of coordinates over a case table (fake service), and
# the map viewer's two files.
vx_bench(bench_geo SOURCES ${CMAKE_CURRENT_LIST_DIR}/GeoBench.cpp LIBS vx_geo)
