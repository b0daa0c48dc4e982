/*
 * Gathers copies of drawing calls in one process-wide list between a start and a stop.
 */
#include "LICE_CallLog.h"

#include <atomic>
#include <mutex>

namespace {

struct Log {
  std::atomic<bool> recording{false};
  std::mutex mutex;
  std::vector<LICE_CallLog::Call> calls;
};

Log& TheLog() {
  static Log log;
  return log;
}

}  // namespace

void LICE_CallLog::Start() {
  Log& log = TheLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.calls.clear();
  log.recording = true;
}

std::vector<LICE_CallLog::Call> LICE_CallLog::Stop() {
  Log& log = TheLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.recording = false;
  std::vector<Call> calls;
  calls.swap(log.calls);
  return calls;
}

void LICE_CallLog::Append(const Call& call) {
  Log& log = TheLog();
  // Spares drawing the mutex while recording is off.
  if (!log.recording.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> lock(log.mutex);
  // Tested again under the lock, because Stop may have run since the first test and the call would
  // stay behind in the emptied list.
  if (!log.recording) return;
  try {
    log.calls.push_back(call);
  } catch (...) {
    // A test log that cannot grow loses the call; drawing goes on.
  }
}
