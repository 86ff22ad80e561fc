# The history viewer's tests link the viewer's own library and a main of their own, not the client.
file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
halvenor_test(historyviewer SOURCES ${_sources} LIBS hv_historyviewer Qt6::Test LABELS historyviewer)
add_dependencies(historyviewer halvenor_data)
# One test starts the shipped program from the program folder.
add_dependencies(historyviewer halvenor-history-viewer)
