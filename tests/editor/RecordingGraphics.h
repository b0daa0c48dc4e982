/*
 * Replaces the platform side of an editor, and a control, with versions that keep lists of what
 * they were asked to do. A test fills menuChoices and bitmapSizes first, runs the code under test,
 * then reads the call lists. Rectangles, texts and menu items are copied during the call, so the
 * records stay valid after the caller's own are gone.
 */
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "IControl.h"
#include "IGraphics.h"
#include "IPopupMenu.h"

/**
 * An editor whose platform and drawing operations record what they are asked. Popup menus answer
 * from a script of choices (an item index, or -1 to dismiss); acquired bitmaps come from a table
 * of sizes by id.
 */
class RecordingGraphics : public IGraphics {
 public:
  struct FrameCall {
    int bitmapId;
    IRECT dest;
    int frame;
    IChannelBlend blend;
  };
  struct TextCall {
    std::string text;
    IRECT rect;
    bool measure;
  };
  struct MenuItem {
    std::string text;
    int flags;
  };
  struct MenuCall {
    std::vector<MenuItem> items;
    IRECT rect;
  };
  struct TextEntryCall {
    IControl* control;
    IParam* param;
    std::string text;
    IRECT rect;
    int maxChars;
  };

  explicit RecordingGraphics(IPlugBase* plug, int width = 1008, int height = 584, int fps = 0)
      : IGraphics(plug, width, height, fps) {}

  bool PresentToScreen(IRECT* rect) override {
    presents.push_back(*rect);
    return true;
  }

  IPopupMenu* RunPopupMenu(IPopupMenu* menu, IRECT* rect) override {
    /* Copied before an answer is chosen, so the record shows the flags as the menu opened. */
    MenuCall call{{}, *rect};
    for (int i = 0; i < menu->ItemCount(); ++i)
      call.items.push_back({menu->ItemAt(i)->text.Get(), menu->ItemAt(i)->flags});
    menus.push_back(call);
    /* Each menu uses up one queued choice; with the queue empty it is dismissed. A dismissed menu
       keeps the mChosenIndex it had. */
    const int choice = menuChoices.empty() ? -1 : menuChoices.front();
    if (!menuChoices.empty()) menuChoices.pop_front();
    if (choice < 0) return nullptr;
    menu->mChosenIndex = choice;
    return menu;
  }

  void OpenTextEntry(IControl* control, IText*, IRECT* rect, const char* text,
                     IParam* param) override {
    textEntries.push_back({control, param, text, *rect, control->mEntryMaxChars});
  }

  /** Commits the last opened text field with text, as a front-end does. */
  void CommitTextEntry(const char* text) {
    /* Needs at least one opened entry. The entry stays in the list, so a second commit goes to the
       same control. */
    const TextEntryCall& entry = textEntries.back();
    if (entry.param) {
      ApplyEnteredText(entry.control, entry.param, text);
    } else {
      /* Without a parameter the control takes the raw text itself. */
      entry.control->TakeEnteredText(text);
    }
  }

  IBitmapInfo AcquireBitmap(int id, const char* name, int frames, bool framesHorizontal) override {
    IBitmapInfo bitmap = IGraphics::AcquireBitmap(id, name, frames, framesHorizontal);
    /* The base call fills in everything first; the table replaces only the size, and an id without
       an entry keeps the base's. */
    const auto size = bitmapSizes.find(id);
    if (size != bitmapSizes.end()) {
      bitmap.width = size->second.first;
      bitmap.height = size->second.second;
    }
    return bitmap;
  }

  bool CopyBitmapFrame(const IBitmapInfo* bitmap, const IRECT* dest, int frame,
                       const IChannelBlend* blend) override {
    /* A null blend is recorded as a default-constructed one. */
    frameCalls.push_back({bitmap->id, *dest, frame, blend ? *blend : IChannelBlend()});
    return true;
  }

  bool RenderText(IText*, const char* text, IRECT* rect, bool measure) override {
    /* Measuring leaves the rectangle as it was given. */
    textCalls.push_back({text, *rect, measure});
    return true;
  }

  std::vector<IRECT> presents;
  std::deque<int> menuChoices;
  std::vector<MenuCall> menus;
  std::vector<TextEntryCall> textEntries;
  std::map<int, std::pair<int, int>> bitmapSizes;
  std::vector<FrameCall> frameCalls;
  std::vector<TextCall> textCalls;
};

/** A control that records the events it receives and how often it was painted. */
class RecordingControl : public IControl {
 public:
  enum Event { kDown, kUp, kDrag, kDoubleClick, kWheel, kKey, kOver, kOut, kDrop, kIdle };
  /* dX also carries the wheel delta of kWheel and the key code of kKey; fields an event has no use
     for are 0. */
  struct Record {
    Event event;
    int x, y;
    int dX, dY;
  };

  RecordingControl(IPlugBase* plug, IRECT area, int paramIdx = -1)
      : IControl(plug, area, paramIdx) {}

  void MouseDown(int x, int y, IMouseMod* mod) override {
    events.push_back({kDown, x, y, 0, 0});
    /* Only mouse-downs and double clicks go on to the base class, after being recorded. */
    IControl::MouseDown(x, y, mod);
  }
  void MouseUp(int x, int y, IMouseMod*) override { events.push_back({kUp, x, y, 0, 0}); }
  /** Drags like a knob: 100 pixels up sweep the whole range; the value goes to the plug-in. */
  void MouseDrag(int x, int y, int dX, int dY, IMouseMod*) override {
    events.push_back({kDrag, x, y, dX, dY});
    /* Screen y grows downwards, so a dY of -50 adds 0.5. */
    mNormValue -= dY / 100.0;
    MarkDirty(true);
  }
  void MouseDoubleClick(int x, int y, IMouseMod* mod) override {
    events.push_back({kDoubleClick, x, y, 0, 0});
    IControl::MouseDoubleClick(x, y, mod);
  }
  void MouseWheel(int x, int y, IMouseMod*, int delta) override {
    events.push_back({kWheel, x, y, delta, 0});
  }
  bool KeyDown(int x, int y, int key) override {
    events.push_back({kKey, x, y, key, 0});
    /* The key is recorded even when it is refused. */
    return handlesKeys;
  }
  void MouseOver(int x, int y, IMouseMod*) override { events.push_back({kOver, x, y, 0, 0}); }
  void MouseOut() override { events.push_back({kOut, 0, 0, 0, 0}); }
  void FileDropped(const char*) override { events.push_back({kDrop, 0, 0, 0, 0}); }
  void IdleTick() override { events.push_back({kIdle, 0, 0, 0, 0}); }
  bool Paint(IGraphics*) override {
    ++paints;
    return true;
  }

  int Count(Event event) const {
    int count = 0;
    for (const Record& record : events) count += record.event == event;
    return count;
  }

  std::vector<Record> events;
  int paints = 0;
  bool handlesKeys = false;
};
