# The spelling engine: phonetic keys, string similarity, the speller over the
# ".pdct" dictionaries and the program's speller set-up.
vx_core_library(vx_spelling SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WordSimilarity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwSpellcheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpellerSetup.cpp
  DEPS vx_lists vx_shellutil vx_progress vx_state vx_services vx_platform ZLIB::ZLIB
)
