/*
 * Keeps loaded bitmaps in one locked list that is scanned from the front. Add does not look for an
 * existing id, so a duplicate is stored and owned but Find goes on returning the earlier one.
 */
#include "BitmapCache.h"

#include <new>

#include "LICE_Bitmap.h"

BitmapCache& BitmapCache::Instance() {
  static BitmapCache cache;
  return cache;
}

LICE_IBitmap* BitmapCache::Find(int id) {
  WDL_MutexLock lock(&mMutex);
  for (int i = 0; i < mEntries.GetSize(); ++i) {
    const BitmapCacheEntry* entry = mEntries.Get(i);
    if (entry->id == id) return entry->bitmap;
  }
  return nullptr;
}

bool BitmapCache::Add(int id, LICE_IBitmap* bitmap) {
  auto* entry = new (std::nothrow) BitmapCacheEntry{id, bitmap};
  WDL_MutexLock lock(&mMutex);
  if (!entry || !mEntries.Add(entry)) {
    delete entry;
    delete bitmap;
    return false;
  }
  return true;
}

int BitmapCache::EntryCount() {
  WDL_MutexLock lock(&mMutex);
  return mEntries.GetSize();
}

BitmapCache::~BitmapCache() {
  WDL_MutexLock lock(&mMutex);
  // Entries have no destructor, so their bitmaps must go before Empty(true) frees the entries.
  for (int i = 0; i < mEntries.GetSize(); ++i) delete mEntries.Get(i)->bitmap;
  mEntries.Empty(true);
}
