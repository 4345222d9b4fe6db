# RTF reader: plain text and bookmarks of RTF documents (base of the document editor).
vx_core_library(vx_rtf SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RtfCodePage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RtfReader.cpp
  DEPS vx_platform
)
