# The image viewer's tests link the viewer's own library and a main of their own, not the client.
file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
halvenor_test(imageviewer SOURCES ${_sources} LIBS hv_imageviewer Qt6::Test LABELS imageviewer)
add_dependencies(imageviewer halvenor_data)
