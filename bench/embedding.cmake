# The word-vector table: loading, similar words, the phrase and sentence indexes,
# topic vectors, and the vx-word2vec trainer on generated text.
vx_bench(bench_embedding
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EmbeddingBench.cpp
  LIBS vx_embedding)
target_compile_definitions(bench_embedding PRIVATE VX_WORD2VEC_PATH="$<TARGET_FILE_NAME:vx-word2vec>")
add_dependencies(bench_embedding vx-word2vec)
