# The text cleaner: cleaned sentences and word counts for the phrase and word-vector tools.
find_path(VX_STEMMER_INCLUDE libstemmer.h REQUIRED)
find_library(VX_STEMMER_LIBRARY NAMES stemmer REQUIRED)
vx_core_library(vx_textclean SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TextCleaner.cpp
  DEPS vx_tables ${VX_STEMMER_LIBRARY}
)
target_include_directories(vx_textclean PRIVATE ${VX_STEMMER_INCLUDE})

