# The rich view's tests link the rich view's own library and a main of their own, not the client:
# the history viewer links the same library without the client.
file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
halvenor_test(richview SOURCES ${_sources} LIBS hv_richview Qt6::Test LABELS richview)
