#pragma once

#include "FixturePlug.h"
#include "RecordingGraphics.h"

/**
 * The fixture plug-in with a recording editor adopted, as a plug-in class builds it. Like every
 * plug-in class it stops the editor's tick thread first thing in its destructor.
 */
class EditorPlug : public FixturePlug {
 public:
  EditorPlug() {
    mEditor = new RecordingGraphics(this);
    AdoptGraphics(mEditor);
  }
  ~EditorPlug() override { mEditor->StopTickThread(); }

  RecordingGraphics& Editor() { return *mEditor; }

  /** A recording control over area, bound to paramIdx (-1: none), attached to the editor. */
  RecordingControl* AddControl(IRECT area, int paramIdx = -1) {
    auto* control = new RecordingControl(this, area, paramIdx);
    mEditor->AddControl(control);
    return control;
  }

  /** Host events of one kind for one parameter. */
  int CountHostEvents(HostEvent::Kind kind, int index) const {
    int count = 0;
    for (const HostEvent& event : mHostEvents) count += event.kind == kind && event.index == index;
    return count;
  }

 private:
  RecordingGraphics* mEditor;
};
