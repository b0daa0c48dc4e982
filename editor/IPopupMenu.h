#pragma once

#include "WDL_PtrList.h"
#include "WDL_String.h"

class IPopupMenu;

/** One entry of a popup menu. How each flag is shown is the front-ends' business. */
struct IPopupMenuItem {
  enum Flags { kItemDisabled = 1, kItemTitle = 2, kItemChecked = 4, kItemSeparator = 8 };

  WDL_String text;
  /** Shown under this item; not owned. */
  IPopupMenu* submenu = nullptr;
  int flags = 0;
};

/** The model of a popup menu, which the front-ends show. [main thread] */
class IPopupMenu {
 public:
  IPopupMenu() = default;
  IPopupMenu(const IPopupMenu&) = delete;
  IPopupMenu& operator=(const IPopupMenu&) = delete;
  /** Deletes the items. */
  ~IPopupMenu();

  /** The item at index, or null outside the items. */
  IPopupMenuItem* ItemAt(int index) const { return mItems.Get(index); }
  int ItemCount() const { return mItems.GetSize(); }

  /**
   * Takes ownership of item. Index -1 appends; any other index is clamped to 0..count and the
   * items from there move down by one. An item the list cannot hold is deleted.
   */
  void InsertItemObject(IPopupMenuItem* item, int index);
  /** A new item with that text and flags and no submenu, inserted as by `InsertItemObject`; null
   * when it cannot be made. */
  IPopupMenuItem* InsertItemText(const char* text, int index, int flags);
  /** Sets or clears `kItemChecked` on one item, leaving its other flags; false when index is
   * outside the items. */
  bool MarkItemChecked(int index, bool checked);
  /** Checks that item and unchecks all others; an index outside the items unchecks them all. */
  void CheckOnly(int index);

  /**
   * The item number (counting from 1) to put before the text of the item at index, formatted by
   * `mPrefixStyle` into out; empty for a style without numbering. out holds size bytes. Both
   * front-ends number their items through this. [main thread]
   */
  void FormatItemPrefix(int index, char* out, int size) const;

  /** Numbering before each item's text, counting from 1: 0 none, 1 "%1d: ", 2 "%02d: ", 3 "%03d: ",
   * else none. */
  int mPrefixStyle = 0;
  /** The item the user chose, -1 before a choice; set by the front-ends. */
  int mChosenIndex = -1;
  /** The items in display order, owned. */
  WDL_PtrList<IPopupMenuItem> mItems;
};
