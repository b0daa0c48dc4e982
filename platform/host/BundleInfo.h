#pragma once

#include <string>

/**
 * What the host reads from a bundle's Contents/Info.plist: the bundle's identifier, under which
 * the system finds its resources, and the name of its executable in Contents/MacOS.
 */
struct BundleInfo {
  std::string mIdentifier;
  std::string mExecutable;

  /**
   * Reads the two keys from the text of a property list. False with *error when either is
   * missing or empty, or when the executable's name could lead out of Contents/MacOS (a "/",
   * ".." or ".").
   */
  static bool Parse(const std::string& plistText, BundleInfo* info, std::string* error);
  /** Reads bundlePath/Contents/Info.plist and parses it. */
  static bool Read(const std::string& bundlePath, BundleInfo* info, std::string* error);
};
