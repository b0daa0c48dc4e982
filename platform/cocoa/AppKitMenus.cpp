// Menus, their items and the modal context menu.
#include <algorithm>

#include "AppKitState.h"

using cocoa::detail::TheAppKit;

// Null texts are stored as empty. mHasAction remembers whether an action was given, which the
// stored string alone could not tell from an empty one.
NSMenuItem::NSMenuItem(NSString* title, SEL action, NSString* keyEquivalent)
    : mTitle(title ? title->UTF8String() : ""),
      mAction(action ? action : ""),
      mHasAction(action != nullptr),
      mKeyEquivalent(keyEquivalent ? keyEquivalent->UTF8String() : "") {}

NSMenuItem::~NSMenuItem() {
  if (mSubmenu) mSubmenu->release();
}

NSMenuItem* NSMenuItem::separatorItem() {
  NSMenuItem* item = new NSMenuItem(nullptr, nullptr, nullptr);
  item->mSeparator = YES;
  // Disabled as well as marked, so it fails two of the tests for a choice in popUpContextMenu.
  item->mEnabled = NO;
  return static_cast<NSMenuItem*>(item->autorelease());
}

void NSMenuItem::setSubmenu(NSMenu* submenu) {
  // Retained before the old one is released, so setting the same submenu again cannot free it.
  if (submenu) submenu->retain();
  if (mSubmenu) mSubmenu->release();
  mSubmenu = submenu;
}

NSMenu::NSMenu(NSString* title) : mTitle(title ? title->UTF8String() : "") {}

NSMenu::~NSMenu() {
  for (NSMenuItem* item : mItems) {
    // An item kept by someone else can outlive its menu. Its back pointer is not a reference and
    // would dangle unless cleared.
    if (item->mMenu == this) item->mMenu = nullptr;
    item->release();
  }
}

// The menu takes over the reference from new, so the returned item is borrowed and the caller must
// not release it.
NSMenuItem* NSMenu::addItemWithTitle(NSString* title, SEL action, NSString* keyEquivalent) {
  NSMenuItem* item = new NSMenuItem(title, action, keyEquivalent);
  item->mMenu = this;
  mItems.push_back(item);
  return item;
}

void NSMenu::addItem(NSMenuItem* item) {
  // An item belongs to at most one menu. Adding one that already has a menu, even this one, does
  // nothing, so the destructor's single release per item stays right.
  if (!item || item->mMenu) return;
  item->retain();
  item->mMenu = this;
  mItems.push_back(item);
}

void NSMenu::setSubmenu(NSMenu* submenu, NSMenuItem* item) {
  if (item) item->setSubmenu(submenu);
}

NSInteger NSMenu::indexOfItem(NSMenuItem* item) const {
  const auto found = std::find(mItems.begin(), mItems.end(), item);
  return found == mItems.end() ? -1 : static_cast<NSInteger>(found - mItems.begin());
}

NSMenuItem* NSMenu::itemAtIndex(NSInteger index) const {
  // Negative and too large indexes both give null, which lets popUpContextMenu try scripted
  // indexes unchecked.
  return index >= 0 && index < numberOfItems() ? mItems[static_cast<size_t>(index)] : nullptr;
}

namespace {

// Copies the menu's items and their submenus by value, so the record stays as shown even if an
// action later changes the menu. Depths 0 to 16 are recorded; below that a submenu appears with no
// items, though its item still says it has one.
std::vector<cocoa::MenuItemSnapshot> Snapshot(const NSMenu* menu, int depth) {
  std::vector<cocoa::MenuItemSnapshot> items;
  // A menu that holds itself as a submenu is recorded to a bounded depth.
  if (!menu || depth > 16) return items;
  for (NSInteger i = 0; i < menu->numberOfItems(); ++i) {
    const NSMenuItem* item = menu->itemAtIndex(i);
    items.push_back({item->title(), item->isSeparatorItem() != NO,
                     item->action() ? item->action() : "", item->target() != nullptr,
                     item->indentationLevel(), item->state(), item->isEnabled() != NO,
                     item->hasSubmenu() != NO, Snapshot(item->submenu(), depth + 1)});
  }
  return items;
}

}  // namespace

// Records the menu, then plays the user's part from the script and runs the chosen action before
// returning.
void NSMenu::popUpContextMenu(NSMenu* menu, NSEvent* event, NSView* view) {
  if (!menu) return;
  cocoa::detail::AppKitState& state = TheAppKit();
  // The action may drop the last other reference to the menu.
  menu->retain();
  cocoa::PopUpRecord record{Snapshot(menu, 0),
                            menu->autoenablesItems() != NO,
                            event ? event->type() : 0,
                            event ? event->locationInWindow() : NSMakePoint(0, 0),
                            event ? event->modifierFlags() : 0,
                            event ? event->timestamp() : 0,
                            event ? event->windowNumber() : 0,
                            event && event->context(),
                            event ? event->subtype() : short{0},
                            event ? event->data1() : 0,
                            event ? event->data2() : 0,
                            view};
  state.popUps.push_back(record);

  std::vector<int> path;
  // Each pop-up uses up one scripted choice. With none left the path stays empty, which counts as
  // dismissing the menu.
  if (!state.script.menuChoices.empty()) {
    path = state.script.menuChoices.front();
    state.script.menuChoices.pop_front();
  }
  NSMenuItem* chosen = nullptr;
  const NSMenu* level = menu;
  // Each number but the last opens a submenu: {2, 1} takes the third item's submenu and chooses
  // its second item. A bad index, or an item without a submenu on the way, leaves nothing chosen.
  for (size_t step = 0; step < path.size() && level; ++step) {
    NSMenuItem* item = level->itemAtIndex(path[step]);
    if (!item) break;
    if (step + 1 == path.size()) {
      chosen = item;
    } else {
      level = item->submenu();
    }
  }
  // Separators, disabled items, items that open a submenu and items without an action cannot be
  // chosen, even when the path ends on them.
  if (chosen && !chosen->isSeparatorItem() && chosen->isEnabled() && !chosen->hasSubmenu() &&
      chosen->action()) {
    chosen->retain();
    // Starts at the item's target, or at the view when there is none, and climbs through the
    // superviews until one performs the action. If none does, the choice has no effect.
    for (NSView* responder = chosen->target() ? chosen->target() : view; responder;
         responder = responder->superview()) {
      if (responder->tryToPerform(chosen->action(), chosen)) break;
    }
    chosen->release();
  }
  menu->release();
}
