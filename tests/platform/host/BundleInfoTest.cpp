/*
 * Feeds property lists held in strings to BundleInfo::Parse and checks the identifier and
 * executable it finds, or the reason it gives for refusing.
 */
#include <gtest/gtest.h>

#include <string>

#include "BundleInfo.h"

namespace {

// The values go into the XML unescaped, so they must not contain characters such as & or <.
std::string Plist(const std::string& identifier, const std::string& executable) {
  return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>CFBundleExecutable</key>\n\t<string>" +
         executable + "</string>\n\t<key>CFBundleIdentifier</key>\n\t<string>" + identifier +
         "</string>\n</dict>\n</plist>\n";
}

TEST(BundleInfoTest, ReadsIdentifierAndExecutable) {
  BundleInfo info;
  std::string error;
  ASSERT_TRUE(BundleInfo::Parse(Plist("com.Quorvanics.rtas.Malvoren", "Malvoren"), &info, &error))
      << error;
  EXPECT_EQ(info.mIdentifier, "com.Quorvanics.rtas.Malvoren");
  EXPECT_EQ(info.mExecutable, "Malvoren");
}

// An empty value counts as a missing key, and so does a value that is not a string, such as
// <data/>. The executable must be a plain file name: a path with a separator is refused even when
// it only goes down, as in sub/Malvoren.
TEST(BundleInfoTest, RefusesMissingKeysAndExecutablesOutsideTheBundle) {
  struct Case {
    std::string text;
    const char* expected;
  } cases[] = {
      {"<plist></plist>", "no CFBundleIdentifier"},
      {Plist("", "Malvoren"), "no CFBundleIdentifier"},
      {Plist("com.x", ""), "no CFBundleExecutable"},
      {"<key>CFBundleIdentifier</key><string>com.x</string><key>CFBundleExecutable</key><data/>",
       "no CFBundleExecutable"},
      {Plist("com.x", "../../../bin/sh"), "outside the bundle"},
      {Plist("com.x", ".."), "outside the bundle"},
      {Plist("com.x", "sub/Malvoren"), "outside the bundle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    BundleInfo info;
    std::string error;
    EXPECT_FALSE(BundleInfo::Parse(c.text, &info, &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

}  // namespace
