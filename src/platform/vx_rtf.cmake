# RTF reader: plain text and bookmarks of RTF documents; rich text for the document editor
# (RTF into a QTextDocument and back).
vx_core_library(vx_rtf SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RtfCodePage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RtfReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RichText.cpp
  DEPS vx_platform
)
