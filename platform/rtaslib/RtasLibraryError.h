#pragma once

#include <exception>

#include "RtasTypes.h"

/** What the library raises when one of its own calls fails: carries the library's error code. */
class RtasLibraryError : public std::exception {
 public:
  explicit RtasLibraryError(RtasStatus code) : mCode(code) {}
  RtasStatus Code() const noexcept { return mCode; }
  const char* what() const noexcept override { return "host library error"; }

 private:
  RtasStatus mCode;
};
