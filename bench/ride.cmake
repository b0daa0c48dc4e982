# The ride loop beside its baseline, and a loudness meter, at 48 kHz in 512-sample blocks.
malvoren_bench(ride_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ride_loop.cpp ${CMAKE_CURRENT_LIST_DIR}/ride_baseline.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ride_meter.cpp
  LIBS ride_dsp)
