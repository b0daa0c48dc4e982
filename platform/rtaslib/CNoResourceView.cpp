/*
 * Turns a text description into a registered custom view, prepares it and hands it to this
 * container, which then owns it.
 */
#include "CNoResourceView.h"

#include <cstring>
#include <string>

#include "AudioEngine.h"
#include "CCustomView.h"
#include "RtasLibraryError.h"

CPlugInView* CNoResourceView::CreateChildFromDescription(const char* description, int x, int y,
                                                         int width, int height, int flags) {
  (void)flags;
  const RtasStatus scripted = rtaslib::Engine().mViewBuildError;
  if (scripted != kRtasNoErr) throw RtasLibraryError(scripted);
  if (!description || description[0] != '!') return nullptr;
  const char* name = description + 1;
  const char* end = std::strchr(name, '[');
  // The name ends at the first bracket, or at the end of the text: "!Meter[1]" and "!Meter" both
  // look up "Meter".
  const std::string className(name, end ? static_cast<size_t>(end - name) : std::strlen(name));
  CCustomView* child = CCustomView::CreateViewOfClass(className.c_str());
  if (!child) return nullptr;
  child->MoveTo(x, y);
  child->ResizeTo(width, height);
  child->SetStateFlag(true);
  // Passes on the port held now; later changes arrive through the tree.
  child->SetPortOfTree(GetPort());
  return AdoptChild(child);
}
