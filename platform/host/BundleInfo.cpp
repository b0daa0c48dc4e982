/*
 * Finds two string values in a property list by plain text search, without an XML parser. Read
 * loads the whole file and hands its text to Parse, which looks up both keys and then checks them,
 * stopping at the first problem. An absent key and an empty value look the same to these checks.
 */
#include "BundleInfo.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// The <string> value that follows <key>key</key>, blanks between them allowed; empty if none.
std::string StringForKey(const std::string& text, const std::string& key) {
  const std::string keyElement = "<key>" + key + "</key>";
  const size_t keyAt = text.find(keyElement);
  if (keyAt == std::string::npos) return "";
  size_t at = text.find_first_not_of(" \t\r\n", keyAt + keyElement.size());
  // The npos test must come first, as compare throws std::out_of_range for a position past the
  // end. The tag is 8 characters, so the value starts at at + 8.
  if (at == std::string::npos || text.compare(at, 8, "<string>") != 0) return "";
  at += 8;
  const size_t end = text.find("</string>", at);
  return end == std::string::npos ? "" : text.substr(at, end - at);
}

}  // namespace

// Both fields are overwritten before the checks, so info is changed even on failure.
bool BundleInfo::Parse(const std::string& plistText, BundleInfo* info, std::string* error) {
  info->mIdentifier = StringForKey(plistText, "CFBundleIdentifier");
  info->mExecutable = StringForKey(plistText, "CFBundleExecutable");
  if (info->mIdentifier.empty()) {
    *error = "Info.plist gives no CFBundleIdentifier";
    return false;
  }
  if (info->mExecutable.empty()) {
    *error = "Info.plist gives no CFBundleExecutable";
    return false;
  }
  if (info->mExecutable.find('/') != std::string::npos || info->mExecutable == "." ||
      info->mExecutable == "..") {
    *error = "Info.plist names an executable outside the bundle: '" + info->mExecutable + "'";
    return false;
  }
  return true;
}

bool BundleInfo::Read(const std::string& bundlePath, BundleInfo* info, std::string* error) {
  const std::string path = bundlePath + "/Contents/Info.plist";
  std::ifstream file(path);
  if (!file) {
    *error = "not a bundle: cannot read '" + path + "': " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  std::string why;
  // Parse does not know the path, so its message gets it here.
  if (!Parse(text.str(), info, &why)) {
    *error = "'" + path + "': " + why;
    return false;
  }
  return true;
}
