#pragma once

#include "WDL_Mutex.h"
#include "WDL_PtrList.h"

class LICE_IBitmap;

/** One loaded bitmap; the cache owns it. */
struct BitmapCacheEntry {
  int id;
  LICE_IBitmap* bitmap;
};

/**
 * The process-wide cache of loaded bitmaps, keyed by resource id alone, shared by every editor.
 * Entries are kept in insertion order and only ever added; the bitmaps are deleted at process
 * exit, so pointers handed out stay valid for the life of every editor.
 *
 * Threads: any; the mutex is held only around a lookup or an insertion, never while loading.
 */
class BitmapCache {
 public:
  /** The one cache, made on first use and destroyed at exit. */
  static BitmapCache& Instance();

  /** The bitmap of the first entry for id; null when there is none (or it has no bitmap). */
  LICE_IBitmap* Find(int id);
  /**
   * Appends an entry for id, taking ownership of bitmap. False when the list cannot grow: the
   * bitmap is then deleted.
   */
  bool Add(int id, LICE_IBitmap* bitmap);
  int EntryCount();

  ~BitmapCache();

 private:
  BitmapCache() = default;

  WDL_Mutex mMutex;
  WDL_PtrList<BitmapCacheEntry> mEntries;
};
