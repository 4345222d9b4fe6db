# The classifiers and the feature statistics on 100,000 generated sparse vectors.
vx_bench(bench_classifier
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClassifierBench.cpp
  LIBS vx_classification)
