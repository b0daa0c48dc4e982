/*
 * Keeps a process-wide table from class name to creator function, through which views are made by
 * name. Registration writes the table under its lock; creation and the registered check share one
 * lookup.
 */
#include "CCustomView.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct ViewClassRegistry {
  std::mutex mLock;
  std::map<std::string, CCustomView::ViewCreator> mCreators;
};

ViewClassRegistry& Registry() {
  static ViewClassRegistry registry;
  return registry;
}

// Null stands for both a null name and an unregistered one.
CCustomView::ViewCreator CreatorOf(const char* className) {
  if (!className) return nullptr;
  std::lock_guard<std::mutex> hold(Registry().mLock);
  auto found = Registry().mCreators.find(className);
  return found == Registry().mCreators.end() ? nullptr : found->second;
}

}  // namespace

void CCustomView::Draw(const HostRect& area) {
  // Own contents come first so that the children are drawn over them.
  PaintContents(&area);
  CPlugInView::Draw(area);
}

void CCustomView::RegisterViewClass(const char* className, ViewCreator creator) {
  if (!className || !creator) return;
  std::lock_guard<std::mutex> hold(Registry().mLock);
  Registry().mCreators[className] = creator;
}

CCustomView* CCustomView::CreateViewOfClass(const char* className) {
  ViewCreator creator = CreatorOf(className);
  // The lock is already released here, so a creator may itself register or create view classes
  // without deadlock.
  return creator ? creator() : nullptr;
}

bool CCustomView::IsViewClassRegistered(const char* className) {
  return CreatorOf(className) != nullptr;
}
