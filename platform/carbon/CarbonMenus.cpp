// Menus, the process's menu list and the scripted popup-menu selection.

#include <algorithm>

#include "CarbonState.h"

using carbon::detail::TheState;

namespace {

// Keeps menus as counted objects in memory and answers menu calls from them, with no real menu
// shown. A menu is created, filled with items counted from 1, and put in the shared menu list,
// which holds one reference for each entry. Popping up a menu records the call and lets the
// script's chooser make the selection. The live count rises on creation and falls in the
// destructor; it sits outside the shared state, so a reset does not clear it and a leaked menu
// stays visible.
int& LiveMenuCount() {
  static int live = 0;
  return live;
}

// The pointer goes into the items vector, so use it before anything is appended or inserted. Item
// 0 gives null.
OpaqueMenuRef::Item* ItemOf(MenuRef menu, MenuItemIndex item) {
  if (!menu || item < 1 || item > menu->items.size()) return nullptr;
  return &menu->items[item - 1u];
}

}  // namespace

OpaqueMenuRef::~OpaqueMenuRef() {
  // Each item holds one reference to its submenu, taken in SetMenuItemHierarchicalMenu, so a
  // submenu may outlive this menu if someone else retains it.
  for (Item& item : items) {
    if (item.submenu) ReleaseMenu(item.submenu);
  }
  --LiveMenuCount();
}

SInt16 UniqueID(ResType) {
  carbon::detail::State& state = TheState();
  for (;;) {
    // The counter moves on at every call, so two calls give 128 and 129 even if no menu was
    // inserted between them. After 32767 it returns to 128, and ids of menus in the list are
    // skipped.
    const MenuID id = static_cast<MenuID>(state.nextMenuId++);
    if (state.nextMenuId > 32767) state.nextMenuId = 128;
    if (!GetMenuHandle(id)) return id;
  }
}

OSStatus CreateNewMenu(MenuID id, MenuAttributes attributes, MenuRef* outMenu) {
  if (!outMenu) return paramErr;
  if (TheState().script.createMenuFails) return memFullErr;
  MenuRef menu = new OpaqueMenuRef;
  ++LiveMenuCount();
  menu->id = id;
  menu->attributes = attributes;
  *outMenu = menu;
  return noErr;
}

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text,
                                        MenuItemAttributes attributes, MenuCommand,
                                        MenuItemIndex* outIndex) {
  if (!menu) return paramErr;
  menu->items.push_back({text ? text->Bytes() : "", attributes});
  if (outIndex) *outIndex = static_cast<MenuItemIndex>(menu->items.size());
  return noErr;
}

OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand) {
  if (!menu) return paramErr;
  // A position past the end is cut to the end. With three items, afterItem 0 puts the new one
  // first, 1 makes it item 2, and 99 makes it item 4.
  const size_t at = std::min<size_t>(afterItem, menu->items.size());
  menu->items.insert(menu->items.begin() + static_cast<long>(at),
                     OpaqueMenuRef::Item{text ? text->Bytes() : "", attributes});
  return noErr;
}

UInt16 CountMenuItems(MenuRef menu) { return menu ? static_cast<UInt16>(menu->items.size()) : 0; }

void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked) {
  if (OpaqueMenuRef::Item* entry = ItemOf(menu, item)) entry->checked = checked;
}

OSStatus SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef submenu) {
  OpaqueMenuRef::Item* entry = ItemOf(menu, item);
  if (!entry) return paramErr;
  // Retain comes before release so that setting the submenu the item already has cannot free it in
  // between.
  if (submenu) RetainMenu(submenu);
  if (entry->submenu) ReleaseMenu(entry->submenu);
  entry->submenu = submenu;
  return noErr;
}

OSStatus GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outSubmenu) {
  OpaqueMenuRef::Item* entry = ItemOf(menu, item);
  if (!entry || !outSubmenu) return paramErr;
  *outSubmenu = entry->submenu;
  return noErr;
}

OSStatus SetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon refCon) {
  if (!menu) return paramErr;
  // Item 0 means the menu itself, which has its own value apart from those of its items.
  if (item == 0) {
    menu->refCon = refCon;
    return noErr;
  }
  OpaqueMenuRef::Item* entry = ItemOf(menu, item);
  if (!entry) return paramErr;
  entry->refCon = refCon;
  return noErr;
}

OSStatus GetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon* refCon) {
  if (!menu || !refCon) return paramErr;
  if (item == 0) {
    *refCon = menu->refCon;
    return noErr;
  }
  OpaqueMenuRef::Item* entry = ItemOf(menu, item);
  if (!entry) return paramErr;
  *refCon = entry->refCon;
  return noErr;
}

void InsertMenu(MenuRef menu, MenuID) {
  std::vector<MenuRef>& list = TheState().menuList;
  // A menu already listed is not retained again, which keeps one reference per entry for
  // DeleteMenu to release.
  if (!menu || std::find(list.begin(), list.end(), menu) != list.end()) return;
  RetainMenu(menu);
  list.push_back(menu);
}

void DeleteMenu(MenuID id) {
  std::vector<MenuRef>& list = TheState().menuList;
  const auto found =
      std::find_if(list.begin(), list.end(), [id](MenuRef menu) { return menu->id == id; });
  if (found == list.end()) return;
  MenuRef menu = *found;
  // The entry goes first, so the list never holds a menu that the release may have freed.
  list.erase(found);
  ReleaseMenu(menu);
}

MenuRef GetMenuHandle(MenuID id) {
  for (MenuRef menu : TheState().menuList) {
    if (menu->id == id) return menu;
  }
  return nullptr;
}

MenuID GetMenuID(MenuRef menu) { return menu ? menu->id : 0; }
void RetainMenu(MenuRef menu) { CFRetain(menu); }
void ReleaseMenu(MenuRef menu) {
  if (menu) CFRelease(menu);
}

SInt32 PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem) {
  carbon::detail::State& state = TheState();
  // Recorded before the null test, so a call with no menu is also logged, with id 0. The list size
  // is taken before the chooser runs.
  state.popUps.push_back(
      {top, left, popUpItem, GetMenuID(menu), static_cast<int>(state.menuList.size())});
  if (!menu || !state.script.popUpMenuChooser) return 0;
  return state.script.popUpMenuChooser(menu);
}

namespace carbon {

SInt32 MenuChoice(MenuRef menu, int item) {
  // The id fills the high half and the item the low half: id 128 with item 3 gives 8388611.
  // Cutting the item to 16 bits keeps a negative one out of the id.
  return static_cast<SInt32>(static_cast<UInt32>(static_cast<UInt16>(GetMenuID(menu))) << 16 |
                             static_cast<UInt16>(item));
}

const std::vector<PopUpCall>& PopUpCalls() { return TheState().popUps; }
int MenuListSize() { return static_cast<int>(TheState().menuList.size()); }
int LiveMenus() { return LiveMenuCount(); }

}  // namespace carbon
