// Writes a long speech-like programme for timing the host: the host's demo programme, one minute of
// it over and over, as a 32-bit float mono WAV file.
//   host_ride_signal FILE SECONDS [RATE]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "DemoProgramme.h"
#include "ReplacingFile.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FILE SECONDS [RATE]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const long seconds = std::strtol(argv[2], nullptr, 10);
  const int rate = argc > 3 ? static_cast<int>(std::strtol(argv[3], nullptr, 10)) : 48000;
  const std::vector<float> minute = DemoProgramme::Speech(rate, 60.0);
  ReplacingFile file(path);
  AudioFileWriter writer;
  std::string error;
  bool written =
      file.Open(&error) && writer.Open(file.Descriptor(), path, rate, AudioFormat(), &error);
  for (long left = seconds * rate; written && left > 0;) {
    const size_t count = static_cast<size_t>(std::min<long>(left, long(minute.size())));
    written = writer.Write(minute.data(), count, &error);
    left -= long(count);
  }
  if (!written || !writer.Close(&error) || !file.Commit(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
