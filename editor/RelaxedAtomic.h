#pragma once

#include <atomic>
#include <cstdint>

#include "IMouseMod.h"

/**
 * A value one thread writes while another reads it without a lock, where the reader only needs
 * some recent value and nothing else is ordered by it: every access is a relaxed atomic load or
 * store. It reads and assigns like the plain value, so code that used one keeps its form; a
 * compound assignment is a load and a store, as it was before, not one atomic step.
 */
template <class T>
class RelaxedAtomic {
 public:
  constexpr RelaxedAtomic(T value = T()) noexcept : mValue(value) {}
  RelaxedAtomic(const RelaxedAtomic&) = delete;
  RelaxedAtomic& operator=(const RelaxedAtomic&) = delete;

  T load() const noexcept { return mValue.load(std::memory_order_relaxed); }
  void store(T value) noexcept { mValue.store(value, std::memory_order_relaxed); }
  operator T() const noexcept { return load(); }
  RelaxedAtomic& operator=(T value) noexcept {
    store(value);
    return *this;
  }
  RelaxedAtomic& operator+=(T delta) noexcept {
    store(load() + delta);
    return *this;
  }
  RelaxedAtomic& operator-=(T delta) noexcept {
    store(load() - delta);
    return *this;
  }

 private:
  std::atomic<T> mValue;
};

/**
 * The modifier set as one byte of flags, so that it is one lock-free word; read it whole with
 * `load`, change one flag by loading, setting and storing.
 */
template <>
class RelaxedAtomic<IMouseMod> {
 public:
  constexpr RelaxedAtomic(IMouseMod mods = IMouseMod()) noexcept : mBits(Pack(mods)) {}
  RelaxedAtomic(const RelaxedAtomic&) = delete;
  RelaxedAtomic& operator=(const RelaxedAtomic&) = delete;

  IMouseMod load() const noexcept { return Unpack(mBits.load(std::memory_order_relaxed)); }
  void store(IMouseMod mods) noexcept { mBits.store(Pack(mods), std::memory_order_relaxed); }
  operator IMouseMod() const noexcept { return load(); }
  RelaxedAtomic& operator=(IMouseMod mods) noexcept {
    store(mods);
    return *this;
  }

 private:
  static constexpr uint8_t Pack(IMouseMod mods) noexcept {
    return static_cast<uint8_t>((mods.left ? 1 : 0) | (mods.right ? 2 : 0) | (mods.shift ? 4 : 0) |
                                (mods.control ? 8 : 0) | (mods.alt ? 16 : 0) |
                                (mods.wheel ? 32 : 0));
  }
  static constexpr IMouseMod Unpack(uint8_t bits) noexcept {
    IMouseMod mods;
    mods.left = (bits & 1) != 0;
    mods.right = (bits & 2) != 0;
    mods.shift = (bits & 4) != 0;
    mods.control = (bits & 8) != 0;
    mods.alt = (bits & 16) != 0;
    mods.wheel = (bits & 32) != 0;
    return mods;
  }

  std::atomic<uint8_t> mBits;
};
