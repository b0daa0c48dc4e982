malvoren_test(mac_editor_test
  SOURCES IGraphicsCarbonTest.cpp IGraphicsMacTest.cpp
  LIBS editor_mac test_support)
