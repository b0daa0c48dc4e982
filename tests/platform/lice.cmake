find_package(ZLIB REQUIRED)
malvoren_test(lice_test
  SOURCES LiceDrawTest.cpp LiceFontTest.cpp LicePngTest.cpp
  LIBS lice ZLIB::ZLIB)
