/*
 * Keeps made fonts in one locked list, searched linearly by the whole style key. A lookup and a
 * later Add are separate lockings, so two threads that both miss can both add; the earlier entry
 * then wins every Find.
 */
#include "FontCache.h"

#include <cstring>
#include <new>

#include "LICE_CachedFont.h"

namespace {

constexpr size_t kFaceSize = sizeof(FontCacheEntry::face);

}  // namespace

FontCache& FontCache::Instance() {
  static FontCache cache;
  return cache;
}

LICE_CachedFont* FontCache::Find(int size, int orientation, int style, const char* face) {
  WDL_MutexLock lock(&mMutex);
  for (int i = 0; i < mEntries.GetSize(); ++i) {
    const FontCacheEntry* entry = mEntries.Get(i);
    if (entry->size == size && entry->orientation == orientation && entry->style == style &&
        std::strncmp(entry->face, face, kFaceSize - 1) == 0)
      return entry->font;
  }
  return nullptr;
}

bool FontCache::Add(int size, int orientation, int style, const char* face, LICE_CachedFont* font) {
  // The empty braces zero the face, so copying at most 31 characters leaves the last byte as
  // terminator.
  auto* entry = new (std::nothrow) FontCacheEntry{size, orientation, style, {}, font};
  if (entry) std::strncpy(entry->face, face, kFaceSize - 1);
  WDL_MutexLock lock(&mMutex);
  // A failed allocation stops here before the list is touched; deleting the null entry does
  // nothing.
  if (!entry || !mEntries.Add(entry)) {
    delete entry;
    delete font;
    return false;
  }
  return true;
}

int FontCache::EntryCount() {
  WDL_MutexLock lock(&mMutex);
  return mEntries.GetSize();
}

FontCache::~FontCache() {
  WDL_MutexLock lock(&mMutex);
  for (int i = 0; i < mEntries.GetSize(); ++i) delete mEntries.Get(i)->font;
  mEntries.Empty(true);
}
