malvoren_test(cocoa_front_end_test
  SOURCES IGraphicsCocoaTest.cpp IGraphicsCocoaEntryTest.cpp
  LIBS editor_mac test_support)
