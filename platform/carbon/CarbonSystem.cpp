// Help tags, the theme cursor, font families, the system version, the colour picker, and the
// stand-in's records and reset.

#include <algorithm>

#include "CarbonState.h"

using carbon::detail::TheState;

// Answers system calls by recording them in the shared state and replying from the script. Cursor
// changes, help tags, font lookups and colour requests pile up there, and the functions of
// namespace carbon hand them out as references to the live records. Reset frees the objects the
// state holds and then starts it afresh, so those records become empty.
OSStatus SetThemeCursor(ThemeCursor cursor) {
  TheState().themeCursors.push_back(cursor);
  return noErr;
}

ATSFontFamilyRef ATSFontFamilyFindFromName(CFStringRef name, ATSOptionFlags) {
  // A missing or empty name gives 0 and is not recorded as a lookup.
  if (!name || !*name->Bytes()) return 0;
  std::vector<std::string>& families = TheState().fontFamilies;
  TheState().fontLookups.push_back(name->Bytes());
  auto found = std::find(families.begin(), families.end(), name->Bytes());
  // New names go at the end, so earlier indices and the ids made from them stay put. The first
  // name gets 1000, the second 1001, and asking for the first again gives 1000.
  if (found == families.end()) found = families.insert(families.end(), name->Bytes());
  return 1000 + static_cast<ATSFontFamilyRef>(found - families.begin());
}

OSStatus HMDisplayTag(const HMHelpContentRec* content) {
  if (!content) return paramErr;
  carbon::TagRecord tag{content->version,
                        content->absHotRect,
                        content->tagSide,
                        content->content[0].contentType,
                        content->content[1].contentType,
                        ""};
  if (content->content[0].tagCFString) tag.text = content->content[0].tagCFString->Bytes();
  TheState().tags.push_back(tag);
  TheState().tagVisible = true;
  return noErr;
}

OSStatus HMHideTag() {
  ++TheState().hideTagCalls;
  TheState().tagVisible = false;
  return noErr;
}

OSErr Gestalt(OSType selector, SInt32* response) {
  if (!response) return paramErr;
  // On failure the response is left untouched.
  if (selector != gestaltSystemVersion || TheState().script.gestaltFails) return -5551;
  *response = TheState().script.systemVersion;
  return noErr;
}

Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor,
                 RGBColor* outColor) {
  carbon::ColorRequest request{where, "", inColor ? *inColor : RGBColor()};
  // The prompt is a Pascal string: the first byte is the length and the text follows without a
  // terminator. Bytes 3, R, e, d give "Red".
  if (prompt) request.prompt.assign(reinterpret_cast<const char*>(prompt + 1), prompt[0]);
  TheState().colorRequests.push_back(request);
  const auto& chooser = TheState().script.colorChooser;
  // With no chooser or no place for the result, the answer is false, though the request is already
  // recorded.
  return chooser && outColor && chooser(request.in, outColor);
}

namespace carbon {

Script& TheScript() { return TheState().script; }
const std::vector<TagRecord>& ShownTags() { return TheState().tags; }
int HideTagCalls() { return TheState().hideTagCalls; }
bool TagVisible() { return TheState().tagVisible; }
const std::vector<ColorRequest>& ColorRequests() { return TheState().colorRequests; }
const std::vector<ThemeCursor>& ThemeCursorCalls() { return TheState().themeCursors; }
const std::vector<WindowRef>& UserFocusCalls() { return TheState().userFocus; }
int AdvanceFocusCalls() { return TheState().advanceFocusCalls; }
const std::vector<std::string>& FontFamilyLookups() { return TheState().fontLookups; }

void Reset() {
  // Windows go first, taking their views, then the views left over. Both steps flag handlers
  // through DropHandlers, so the handlers must still exist and are deleted only afterwards.
  detail::State& state = TheState();
  while (!state.windows.empty()) DisposeWindow(state.windows.back());
  while (!state.controls.empty()) detail::FreeViewTree(state.controls.back());
  for (EventHandlerRef handler : state.handlers) delete handler;
  for (EventLoopTimerRef timer : state.timers) delete timer;
  for (MenuRef menu : state.menuList) ReleaseMenu(menu);
  // The lists hold freed pointers until this assignment, which also restores the script, the
  // counters and the first menu id.
  state = detail::State();
}

}  // namespace carbon

namespace carbon::detail {

// Built on the first call, so it is ready even when another source's static initialiser asks for
// it.
State& TheState() {
  static State state;
  return state;
}

}  // namespace carbon::detail
