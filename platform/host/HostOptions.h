#pragma once

#include <string>
#include <vector>

#include "HostControlSettings.h"

/** The stand-in host's command line. */
struct HostOptions {
  static constexpr int kDefaultBlockSize = 512;
  static constexpr int kMaxBlockSize = 65536;

  bool mHelp = false;
  /** The programme to ride; empty for the built-in demo. */
  std::string mInput;
  std::string mSideChain;
  /** Where the ridden programme goes (an input file needs one). */
  std::string mOutput;
  /** Where the editor's snapshot goes; empty for none (the demo always writes one). */
  std::string mPng;
  /** The demo's folder. */
  std::string mOutDir;
  std::string mBundle;
  std::vector<ParamSetting> mSettings;
  int mBlockSize = kDefaultBlockSize;
  /** Write the ridden file in the input's sample format rather than as 32-bit float. */
  bool mKeepInputFormat = false;

  /**
   * Parses the arguments after the program name. False with *error for an unknown option, a
   * missing or bad value, or options that do not go together. mBundle keeps defaultBundle unless
   * --bundle is given, mOutDir keeps defaultOutDir unless --out-dir is given.
   */
  static bool Parse(const std::vector<std::string>& args, const std::string& defaultBundle,
                    const std::string& defaultOutDir, HostOptions* options, std::string* error);
  /** The --help text. */
  static std::string Usage(const std::string& program);
};
