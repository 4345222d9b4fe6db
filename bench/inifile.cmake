# Settings files with many keys: reads, section lists and writes cost no pass per call.
vx_bench(bench_inifile SOURCES ${CMAKE_CURRENT_LIST_DIR}/IniFileBench.cpp LIBS vx_platform)
