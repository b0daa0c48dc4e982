/*
 * Keeps a popup menu's items, which the menu owns from insertion on, and offers the edits and the
 * numbering that front-ends use.
 */
#include "IPopupMenu.h"

#include <cstdio>
#include <new>

IPopupMenu::~IPopupMenu() { mItems.Empty(true); }

void IPopupMenu::InsertItemObject(IPopupMenuItem* item, int index) {
  if (!item) return;
  IPopupMenuItem* taken = index == -1 ? mItems.Add(item) : mItems.Insert(index, item);
  if (!taken) delete item;
}

IPopupMenuItem* IPopupMenu::InsertItemText(const char* text, int index, int flags) {
  IPopupMenuItem* item = new (std::nothrow) IPopupMenuItem;
  if (!item) return nullptr;
  item->text.Set(text);
  item->flags = flags;
  // InsertItemObject deletes an item the list refuses, so the pointer itself tells nothing
  // afterwards; only a grown count shows that item still lives.
  const int before = mItems.GetSize();
  InsertItemObject(item, index);
  return mItems.GetSize() > before ? item : nullptr;
}

bool IPopupMenu::MarkItemChecked(int index, bool checked) {
  IPopupMenuItem* item = mItems.Get(index);
  if (!item) return false;
  if (checked) {
    item->flags |= IPopupMenuItem::kItemChecked;
  } else {
    item->flags &= ~IPopupMenuItem::kItemChecked;
  }
  return true;
}

void IPopupMenu::CheckOnly(int index) {
  for (int i = 0; i < mItems.GetSize(); ++i) MarkItemChecked(i, i == index);
}

void IPopupMenu::FormatItemPrefix(int index, char* out, int size) const {
  if (!out || size <= 0) return;
  const char* format = mPrefixStyle == 1   ? "%1d: "
                       : mPrefixStyle == 2 ? "%02d: "
                       : mPrefixStyle == 3 ? "%03d: "
                                           : nullptr;
  if (!format) {
    *out = '\0';
    return;
  }
  // For index 4, style 1 gives "5: ", style 2 "05: " and style 3 "005: "; longer output is cut to
  // size bytes, NUL included.
  std::snprintf(out, static_cast<size_t>(size), format, index + 1);
}
