#pragma once

#include <string>
#include <vector>

#include "HostControlSettings.h"

/** The stand-in host's command line. */
struct HostOptions {
  /** The exit status: every requested output was written. */
  static constexpr int kExitWritten = 0;
  /** An input or the bundle could not be read, or an output could not be written. */
  static constexpr int kExitFileFailure = 1;
  /** A bad command line or setting, or an output that is an input or the other output. */
  static constexpr int kExitUsage = 2;
  /** Out of memory, or a fault inside the host. */
  static constexpr int kExitInternal = 3;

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
  /** Write the ridden file in the input's container and sample format, not as 32-bit float WAV. */
  bool mKeepInputFormat = false;
  /** No progress line, even on a terminal. */
  bool mQuiet = false;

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
