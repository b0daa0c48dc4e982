# The plug-in's whole audio block through the host entry, against its ride loop, at 48 kHz in
# 512-sample blocks.
malvoren_bench(malvoren_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/malvoren_block.cpp
  LIBS malvoren)
