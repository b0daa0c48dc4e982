#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <string>

/**
 * While it lives, the process's numeric locale is de_DE.UTF-8, whose decimal separator is a
 * comma, as a host process may run in. When the system does not have that locale it is compiled
 * into a private folder (glibc reads LOCPATH at each setlocale). Active() is false when neither
 * works; the test then skips.
 */
class CommaDecimalLocale {
 public:
  CommaDecimalLocale() : mPrevious(std::setlocale(LC_NUMERIC, nullptr)) {
    mActive = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (mActive) return;
    const std::string folder = ::testing::TempDir() + "malvoren-locales";
    const std::string command = "mkdir -p '" + folder + "' && localedef -i de_DE -f UTF-8 '" +
                                folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
      setenv("LOCPATH", folder.c_str(), 1);
      mActive = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
  }
  ~CommaDecimalLocale() { std::setlocale(LC_NUMERIC, mPrevious.c_str()); }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  bool Active() const { return mActive; }

 private:
  std::string mPrevious;
  bool mActive = false;
};
