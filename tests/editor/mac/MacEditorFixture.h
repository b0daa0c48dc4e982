#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Carbon.h"
#include "Cocoa.h"
#include "CoreFoundation.h"
#include "CoreGraphics.h"
#include "FixturePlug.h"
#include "IControl.h"
#include "IGraphicsCarbon.h"
#include "IGraphicsMac.h"

/** A control that records what reaches it; with forwardMouseDown the base class acts too. */
class ProbeControl : public IControl {
 public:
  struct Event {
    std::string kind;
    int x;
    int y;
    IMouseMod mod;
    int value;  // wheel delta or key
  };

  ProbeControl(IPlugBase* plug, IRECT area, int paramIdx = -1) : IControl(plug, area, paramIdx) {}

  void MouseDown(int x, int y, IMouseMod* mod) override {
    // The modifiers are copied, so mod must not be null, and the entry stays valid after the
    // caller's object is gone. Logging comes before forwarding, so anything the base class
    // triggers lands after this "down".
    events.push_back({"down", x, y, *mod, 0});
    if (forwardMouseDown) IControl::MouseDown(x, y, mod);
  }
  void MouseUp(int x, int y, IMouseMod* mod) override { events.push_back({"up", x, y, *mod, 0}); }
  void MouseDrag(int x, int y, int, int, IMouseMod* mod) override {
    events.push_back({"drag", x, y, *mod, 0});
  }
  void MouseDoubleClick(int x, int y, IMouseMod* mod) override {
    events.push_back({"double", x, y, *mod, 0});
  }
  void MouseWheel(int x, int y, IMouseMod* mod, int delta) override {
    events.push_back({"wheel", x, y, *mod, delta});
  }
  void MouseOver(int x, int y, IMouseMod* mod) override {
    events.push_back({"over", x, y, *mod, 0});
  }
  bool KeyDown(int x, int y, int key) override {
    // This call carries no modifiers, so a default IMouseMod fills the slot.
    events.push_back({"key", x, y, IMouseMod(), key});
    return takesKeys;
  }
  void TakeEnteredText(const char* text) override { enteredTexts.push_back(text); }
  bool Paint(IGraphics*) override {
    ++paints;
    return true;
  }

  std::vector<std::string> Kinds() const {
    std::vector<std::string> kinds;
    for (const Event& event : events) kinds.push_back(event.kind);
    return kinds;
  }

  std::vector<Event> events;
  std::vector<std::string> enteredTexts;
  bool forwardMouseDown = false;
  bool takesKeys = true;
  int paints = 0;
};

/** The fixture plug-in with a Mac editor adopted, as a plug-in class builds it. */
class MacPlug : public FixturePlug {
 public:
  explicit MacPlug(int width = 1008, int height = 584, int fps = 0) {
    mEditor = new IGraphicsMac(this, width, height, fps);
    AdoptGraphics(mEditor);
  }
  // Stops the thread while the MacPlug part still exists; after this body, OnGuiTimer would no
  // longer reach this override and its counter would be gone.
  ~MacPlug() override { mEditor->StopTickThread(); }

  void OnGuiTimer() override { ++mGuiTimerCalls; }

  /** Host events of one kind for one parameter. */
  int CountHostEvents(HostEvent::Kind kind, int index) const {
    int count = 0;
    // Each comparison adds 1 or 0, so three events with two matches give 2.
    for (const HostEvent& event : mHostEvents) count += event.kind == kind && event.index == index;
    return count;
  }

  IGraphicsMac& Editor() { return *mEditor; }
  /** Adds a probe (owned by the editor) and returns it. */
  ProbeControl* AddProbe(IRECT area, int paramIdx = -1) {
    ProbeControl* probe = new ProbeControl(this, area, paramIdx);
    mEditor->AddControl(probe);
    return probe;
  }

  int mGuiTimerCalls = 0;

 private:
  IGraphicsMac* mEditor;
};

/** Every stand-in starts and ends each test fresh. */
class MacStandInTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetStandIns(); }
  void TearDown() override {
    plug.reset();
    ResetStandIns();
  }
  static void ResetStandIns() {
    carbon::Reset();
    cocoa::Reset();
    coregraphics::Reset();
    corefoundation::Reset();
  }

  IGraphicsMac& Editor() { return plug->Editor(); }

  std::unique_ptr<MacPlug> plug = std::make_unique<MacPlug>();
};
