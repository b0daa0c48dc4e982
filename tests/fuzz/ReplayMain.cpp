// Runs a fuzz target over saved inputs without a fuzzing engine: every file named, and every file
// in every folder named, in name order. A failed check aborts, so the test fails.
//   replay [--pending=LIST] PATH...
// LIST names inputs (as folder/file, one a line, a reason after a blank) whose fault is known and
// not yet mended on this branch; they are reported and left out.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::map<std::string, std::string> ReadPendingList(const std::string& path) {
  std::map<std::string, std::string> pending;
  std::ifstream list(path);
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, reason;
    fields >> name;
    std::getline(fields, reason);
    pending[name] = reason;
  }
  return pending;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  std::map<std::string, std::string> pending;
  for (int i = 1; i < argc; ++i) {
    const std::string argument(argv[i]);
    if (argument.rfind("--pending=", 0) == 0) {
      pending = ReadPendingList(argument.substr(10));
      continue;
    }
    const std::filesystem::path path(argument);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else {
      inputs.push_back(path);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  for (const auto& path : inputs) {
    const std::string name =
        path.parent_path().filename().string() + "/" + path.filename().string();
    if (auto known = pending.find(name); known != pending.end()) {
      std::fprintf(stderr, "left out %s:%s\n", name.c_str(), known->second.c_str());
      continue;
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", path.c_str(), bytes.size());
    // An exact-size heap copy, so reading past the end shows under AddressSanitizer.
    std::vector<uint8_t> exact(bytes);
    exact.shrink_to_fit();
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
  }
  std::fprintf(stderr, "%zu inputs replayed\n", inputs.size());
  return 0;
}
