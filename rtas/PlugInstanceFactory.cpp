/*
 * Picks the function that builds a plug-in instance: an atomic pointer overrides
 * CreatePlugInstance, and null in it means the default is used.
 */
#include "PlugInstanceFactory.h"

#include <atomic>

namespace {
std::atomic<PlugInstanceFactory> gReplacementFactory{nullptr};
}

PlugInstanceFactory SetPlugInstanceFactory(PlugInstanceFactory factory) {
  PlugInstanceFactory previous = gReplacementFactory.exchange(factory);
  return previous ? previous : &CreatePlugInstance;
}

IPlugRTAS* MakePlugInstance() {
  PlugInstanceFactory factory = gReplacementFactory.load();
  return factory ? factory() : CreatePlugInstance();
}
