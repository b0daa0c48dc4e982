#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "AppKit.h"

// The AppKit stand-in's own bookkeeping, shared by its source files.
namespace cocoa::detail {

struct AppKitState {
  AppKitScript script;
  NSWindow* mainWindow = nullptr;
  NSWindow* keyWindow = nullptr;
  NSEvent* currentEvent = nullptr;
  /** Posted and not yet delivered; each event kept. */
  std::deque<NSEvent*> queue;
  std::vector<PostedEvent> posted;
  /** Scheduled on the run loop, each kept until invalidated. */
  std::vector<NSTimer*> timers;
  std::vector<PopUpRecord> popUps;
};

AppKitState& TheAppKit();

/** Decodes UTF-8 into UTF-16; false (with U+FFFD for each bad byte) when it is not UTF-8. */
bool ToUtf16(const std::string& text, std::u16string* out);
/** The code points of UTF-8 text, each as its own UTF-8 text. */
std::vector<std::string> SplitCodePoints(const std::string& text);

}  // namespace cocoa::detail
