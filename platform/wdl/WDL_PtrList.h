#pragma once

#include <cstddef>
#include <new>
#include <vector>

/**
 * A list of pointers to items the list's owner owns. The list itself never deletes on its own:
 * the owner frees items by removing or emptying with `wantDelete` set.
 */
template <class T>
class WDL_PtrList {
 public:
  WDL_PtrList() = default;
  WDL_PtrList(const WDL_PtrList&) = delete;
  WDL_PtrList& operator=(const WDL_PtrList&) = delete;

  int GetSize() const { return static_cast<int>(mItems.size()); }

  /** The item at index, or null outside [0, GetSize()). */
  T* Get(int index) const {
    return index >= 0 && index < GetSize() ? mItems[static_cast<size_t>(index)] : nullptr;
  }

  /** Appends an item; returns it, or null (the item not taken) when the list cannot grow. */
  T* Add(T* item) {
    try {
      mItems.push_back(item);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return item;
  }

  /**
   * Inserts an item before index, clamped to [0, GetSize()]; the items from there move up by one.
   * Returns it, or null (the item not taken) when the list cannot grow.
   */
  T* Insert(int index, T* item) {
    if (index < 0) index = 0;
    if (index > GetSize()) index = GetSize();
    try {
      mItems.insert(mItems.begin() + index, item);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return item;
  }

  /**
   * Removes the item at index, deleting it when wantDelete is set; an invalid index does nothing.
   */
  void Delete(int index, bool wantDelete) {
    if (index < 0 || index >= GetSize()) return;
    T* item = mItems[static_cast<size_t>(index)];
    mItems.erase(mItems.begin() + index);
    if (wantDelete) delete item;
  }

  /** Removes every item from the last to the first, deleting each when wantDelete is set. */
  void Empty(bool wantDelete) {
    while (!mItems.empty()) {
      T* item = mItems.back();
      mItems.pop_back();
      if (wantDelete) delete item;
    }
  }

 private:
  std::vector<T*> mItems;
};
