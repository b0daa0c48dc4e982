/*
 * Abstract interface through which the editor side reaches the host controls by index, with values
 * as 32-bit integers: reads fill an out pointer, and the reads, writes, touches and releases each
 * return an RtasStatus.
 */
#pragma once

#include <cstdint>

#include "RtasTypes.h"

class EditorInterface;

/** The side of the process that the editor bridge sees. [main thread] */
class ProcessInterface {
 public:
  virtual ~ProcessInterface() = default;

  virtual RtasStatus SetHostControlValue(int index, int32_t value) = 0;
  virtual RtasStatus GetHostControlValue(int index, int32_t* out) = 0;
  virtual RtasStatus GetHostControlDefault(int index, int32_t* out) = 0;
  virtual void SetEditor(EditorInterface* editor) = 0;
  virtual RtasStatus TouchHostControl(int index) = 0;
  virtual RtasStatus ReleaseHostControl(int index) = 0;
  virtual void IdleAndYield() = 0;
  virtual void* GetStoredHandle() = 0;
  virtual short UseBundleResources() = 0;
  virtual void RestoreResources(short previous) = 0;
};
