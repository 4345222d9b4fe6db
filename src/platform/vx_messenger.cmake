# The messenger between the maker's programs of one user (local sockets). Qt
# Network stays private: users of the messenger compile without it.
find_package(Qt6 REQUIRED COMPONENTS Network)
vx_core_library(vx_messenger SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AppMessenger.cpp
  DEPS vx_platform
)
target_link_libraries(vx_messenger PRIVATE Qt6::Network)
