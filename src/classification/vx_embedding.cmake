# The word-vector table: similar words and phrases, topic vectors and topic
# phrases, and the runs of the vector trainer and the phrase tool.
vx_core_library(vx_embedding SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WordEmbedding.cpp
  DEPS vx_phrases vx_services
)
