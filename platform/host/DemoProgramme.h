#pragma once

#include <vector>

/**
 * The built-in programme the host rides when it is given no file: a speech-like main signal
 * (voiced and unvoiced syllables grouped into phrases, the phrases at levels between -38 and
 * -16 dBFS, with pauses between them, peaks below -1 dBFS) and a side chain (a steady bed of noise
 * and a chord whose level steps up by 10 dB half way). The same every time: the random choices come
 * from a fixed seed. [any thread]
 */
class DemoProgramme {
 public:
  static constexpr double kDefaultSeconds = 20.0;

  static std::vector<float> Speech(int rate, double seconds);
  static std::vector<float> SideChain(int rate, double seconds);
};
