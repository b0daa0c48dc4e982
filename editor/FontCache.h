#pragma once

#include "WDL_Mutex.h"
#include "WDL_PtrList.h"

class LICE_CachedFont;

/** One made font; the cache owns it. face is always terminated. */
struct FontCacheEntry {
  int size;
  int orientation;
  int style;
  char face[32];
  LICE_CachedFont* font;
};

/**
 * The process-wide cache of fonts, keyed by the text style's (size, orientation, style, face) as
 * requested, the face compared exactly; shared by every editor. Entries are kept in insertion
 * order and only ever added; the fonts are deleted at process exit, so pointers handed out stay
 * valid for the life of every editor.
 *
 * Threads: any; the mutex is held only around a lookup or an insertion, never while a font is
 * made.
 */
class FontCache {
 public:
  /** The one cache, made on first use and destroyed at exit. */
  static FontCache& Instance();

  /** The font of the first entry for the key (faces compared in their first 31 characters); null
   * when there is none (or it has no font). */
  LICE_CachedFont* Find(int size, int orientation, int style, const char* face);
  /**
   * Appends an entry, taking ownership of font; face is cut to 31 characters. False when the list
   * cannot grow: the font is then deleted.
   */
  bool Add(int size, int orientation, int style, const char* face, LICE_CachedFont* font);
  int EntryCount();

  ~FontCache();

 private:
  FontCache() = default;

  WDL_Mutex mMutex;
  WDL_PtrList<FontCacheEntry> mEntries;
};
