# SKOS taxonomies at size: a generated RDF/XML file of about 200 MB (one
# million labels) read and laid out as a tree. Target: under 30 s, under 1 GB.
vx_bench(bench_skos SOURCES ${CMAKE_CURRENT_LIST_DIR}/SkosBench.cpp LIBS vx_skos)
