# The Mac editor and its Carbon front-end, on the Carbon, Cocoa, CoreGraphics and CoreFoundation
# stand-ins. A library of its own, so the editor core (and whatever builds on it without a screen)
# needs none of them.
add_library(editor_mac STATIC
  ${CMAKE_CURRENT_LIST_DIR}/IGraphicsCarbon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IGraphicsCocoa.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IGraphicsMac.cpp
)
target_include_directories(editor_mac PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(editor_mac PUBLIC editor carbon cocoa coregraphics corefoundation lice
  PRIVATE malvoren_options)
