/*
 * Provides an editor that stores drawing calls as plain records instead of painting them, and a
 * plug-in that owns the wiring to it. Each overridden drawing call appends its kind to one shared
 * log, and its arguments to a vector for that kind of shape, so a test can check both the details
 * and the order across kinds. Bitmap frames and text are also passed on to the base recorder. The
 * plug-in side notes the editor's mouse state at each parameter change before the base handles it.
 */
#pragma once

#include <string>
#include <vector>

#include "FixturePlug.h"
#include "IGraphics.h"
#include "RecordingGraphics.h"

/**
 * The recording editor, also recording the drawing calls the plug-in's own controls make (lines,
 * bitmap parts, boxes, styled text) and the alerts and links they open, in one ordered log.
 */
class ControlRecordingGraphics : public RecordingGraphics {
 public:
  /* The separate vectors lose the order between kinds of call; the log of these values keeps it,
     for example kBox then kText for a label drawn over its background. */
  enum Kind { kLine, kPart, kFrame, kBox, kRoundedBox, kText };

  struct Line {
    IColor color;
    float x1, y1, x2, y2;
    bool antialias;
    /* Exact float comparison: a line counts as horizontal only if both ends were passed the same
       y. */
    bool horizontal() const { return y1 == y2; }
  };
  struct Part {
    int bitmapId;
    IRECT dest;
    int srcX, srcY;
  };
  struct Box {
    IColor color;
    IRECT rect;
    bool rounded;
    int radius;
    bool antialias;
  };
  struct StyledText {
    std::string text;
    IRECT rect;
    int align;
    IColor color;
    int size;
  };
  struct Alert {
    std::string text;
    std::string caption;
    int buttons;
  };

  explicit ControlRecordingGraphics(IPlugBase* plug) : RecordingGraphics(plug) {}

  bool StrokeLine(const IColor* color, float x1, float y1, float x2, float y2, const IChannelBlend*,
                  bool antialias) override {
    lines.push_back({*color, x1, y1, x2, y2, antialias});
    log.push_back(kLine);
    return true;
  }
  bool CopyBitmapPart(const IBitmapInfo* bitmap, const IRECT* dest, int srcX, int srcY,
                      const IChannelBlend*) override {
    parts.push_back({bitmap->id, *dest, srcX, srcY});
    log.push_back(kPart);
    return true;
  }
  bool CopyBitmapFrame(const IBitmapInfo* bitmap, const IRECT* dest, int frame,
                       const IChannelBlend* blend) override {
    /* Only the kind is logged here; the frame's details are in the base class's frameCalls. */
    log.push_back(kFrame);
    return RecordingGraphics::CopyBitmapFrame(bitmap, dest, frame, blend);
  }
  bool FillBox(const IColor* color, const IRECT* rect, const IChannelBlend*) override {
    boxes.push_back({*color, *rect, false, 0, false});
    log.push_back(kBox);
    return true;
  }
  bool FillRoundedBox(const IColor* color, const IRECT* rect, const IChannelBlend*, int radius,
                      bool antialias) override {
    boxes.push_back({*color, *rect, true, radius, antialias});
    log.push_back(kRoundedBox);
    return true;
  }
  bool RenderText(IText* style, const char* text, IRECT* rect, bool measure) override {
    /* Recorded before the base call, so rect holds what the caller passed in even if the base
       writes to it. Measuring calls land here too, without a mark that tells them apart. The text
       must not be null, as it becomes a std::string. */
    texts.push_back({text, *rect, style->align, style->color, style->size});
    log.push_back(kText);
    return RecordingGraphics::RenderText(style, text, rect, measure);
  }
  int ShowAlert(const char* text, const char* caption, int buttons) override {
    alerts.push_back({text, caption, buttons});
    return 1;
  }
  bool OpenLink(const char* url, const char*, const char*, const char*) override {
    links.push_back(url ? url : "(null)");
    return true;
  }

  std::vector<Line> LinesOf(const IColor& color) const {
    std::vector<Line> found;
    for (const Line& line : lines)
      if (line.color == color) found.push_back(line);
    return found;
  }
  std::vector<std::string> TextStrings() const {
    std::vector<std::string> found;
    for (const StyledText& text : texts) found.push_back(text.text);
    return found;
  }
  /* Alerts and links are kept, so a test can clear the drawing between redraws and still check
     what was opened. */
  void ClearDrawing() {
    lines.clear();
    parts.clear();
    boxes.clear();
    texts.clear();
    frameCalls.clear();
    log.clear();
  }

  std::vector<Line> lines;
  std::vector<Part> parts;
  std::vector<Box> boxes;
  std::vector<StyledText> texts;
  std::vector<Alert> alerts;
  std::vector<std::string> links;
  std::vector<Kind> log;
};

/**
 * The fixture plug-in with that editor adopted. Every change call also records the editor's
 * mouse-down flag and last modifiers as the handler saw them.
 */
class ControlsPlug : public FixturePlug {
 public:
  struct Seen {
    int index;
    bool mouseIsDown;
    IMouseMod mods;
  };

  ControlsPlug() {
    mEditor = new ControlRecordingGraphics(this);
    AdoptGraphics(mEditor);
  }
  /* Runs before mSeen and the base class are destroyed, so the tick thread is stopped while
     everything it could reach still exists. */
  ~ControlsPlug() override { mEditor->StopTickThread(); }

  void ApplyParamChange(int index) override {
    /* Taken before the base handler runs, so the flags are those in force when the change arrived. */
    mSeen.push_back({index, mEditor->mMouseIsDown, mEditor->mLastMods});
    FixturePlug::ApplyParamChange(index);
  }

  ControlRecordingGraphics& Editor() { return *mEditor; }
  int ChangesOf(int index) const {
    int count = 0;
    for (const Seen& seen : mSeen) count += seen.index == index;
    return count;
  }

  std::vector<Seen> mSeen;

 private:
  ControlRecordingGraphics* mEditor;
};
