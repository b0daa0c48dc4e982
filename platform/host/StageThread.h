#pragma once

#include <exception>
#include <functional>
#include <thread>
#include <utility>

/**
 * One stage of a pipeline on a thread of its own. What the stage throws is kept, the pipeline is
 * stopped (stop, which must make every wait of every stage end), and the thread that joins the
 * stage throws it again. The stage is stopped and joined however its owner leaves, so no thread
 * outlives the objects it works on. [the owner's thread]
 */
class StageThread {
 public:
  StageThread(std::function<void()> stage, std::function<void()> stop)
      : mStop(std::move(stop)), mThread([this, run = std::move(stage)] {
          try {
            run();
          } catch (...) {
            mFailure = std::current_exception();
            mStop();
          }
        }) {}
  ~StageThread() {
    if (!mThread.joinable()) return;
    mStop();
    mThread.join();
  }
  StageThread(const StageThread&) = delete;
  StageThread& operator=(const StageThread&) = delete;

  /** Waits for the stage to end, then throws what it threw. */
  void Join() {
    if (mThread.joinable()) mThread.join();
    if (mFailure) std::rethrow_exception(std::exchange(mFailure, nullptr));
  }

 private:
  std::function<void()> mStop;
  std::exception_ptr mFailure;
  std::thread mThread;  // last: the stage starts once the rest is in place
};
