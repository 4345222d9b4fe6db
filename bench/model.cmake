# Categorization models at size: publishing a 100,000-item model with 1,000
# rules, and merging a 100,000-line dictionary into a 100,000-item tree.
vx_bench(bench_model SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModelBench.cpp LIBS vx_dictionaries)
