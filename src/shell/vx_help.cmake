# The help page "verbolex.html" beside the program.
configure_file(${PROJECT_SOURCE_DIR}/resources/verbolex.html ${CMAKE_BINARY_DIR}/bin/verbolex.html
               COPYONLY)
