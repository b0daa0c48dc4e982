// Events, handler chains and event-loop timers.

#include <algorithm>
#include <cstring>

#include "CarbonState.h"

using carbon::detail::TheState;

// A handler's place in its target's chain. RunChain makes it on its own stack for each call, so a
// handler may pass it to CallNextEventHandler only until it returns.
struct OpaqueEventHandlerCallRef {
  EventTargetRef target;
  /** Index in the target's chain of the next handler to try, -1 when none is left. */
  int next;
};
struct OpaqueEventLoopRef {};

namespace {

// Class and kind must agree within one entry, because kind numbers repeat between classes: 1 is a
// mouse-down in the mouse class and a raw key-down in the keyboard class. An empty type list
// matches nothing.
bool Matches(EventHandlerRef handler, EventRef event) {
  for (const EventTypeSpec& type : handler->types) {
    if (type.eventClass == event->eventClass && type.eventKind == event->eventKind) return true;
  }
  return false;
}

// Runs the chain from index `from` down to the oldest handler, then the standard handling.
// Handlers may remove themselves or others while it runs: a snapshot is walked and removed ones
// are skipped.
OSStatus RunChain(EventTargetRef target, EventRef event, int from) {
  const std::vector<EventHandlerRef> chain = target->handlers;
  // Removals can shorten the chain after from was computed, so it is clamped to the last index; an
  // empty chain gives -1 and skips the loop.
  for (int i = std::min(from, static_cast<int>(chain.size()) - 1); i >= 0; --i) {
    EventHandlerRef handler = chain[static_cast<size_t>(i)];
    if (handler->removed || !Matches(handler, event)) continue;
    // For the newest of three handlers i is 2 and next becomes 1; for the oldest next is -1, so
    // CallNextEventHandler goes straight to the standard handling.
    OpaqueEventHandlerCallRef callRef{target, i - 1};
    const OSStatus result = handler->proc(&callRef, event, handler->userData);
    // Only eventNotHandledErr passes the event on; any other result, an error included, ends the
    // walk and is the answer.
    if (result != eventNotHandledErr) return result;
  }
  if (target->standardHandler) return target->standardHandler(event);
  return eventNotHandledErr;
}

}  // namespace

// The event starts without parameters and belongs to the caller, who frees it with ReleaseEvent;
// the time and flags are not kept.
OSStatus CreateEvent(CFAllocatorRef, UInt32 eventClass, UInt32 eventKind, EventTime,
                     EventAttributes, EventRef* outEvent) {
  if (!outEvent) return paramErr;
  *outEvent = new OpaqueEventRef;
  (*outEvent)->eventClass = eventClass;
  (*outEvent)->eventKind = eventKind;
  return noErr;
}

void ReleaseEvent(EventRef event) { delete event; }
UInt32 GetEventClass(EventRef event) { return event ? event->eventClass : 0; }
UInt32 GetEventKind(EventRef event) { return event ? event->eventKind : 0; }

OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, UInt32 size,
                           const void* data) {
  if (!event || (size && !data)) return paramErr;
  // The lookup creates a missing entry, so setting a name again replaces its type and bytes.
  OpaqueEventRef::Parameter& parameter = event->parameters[name];
  parameter.type = type;
  parameter.bytes.assign(static_cast<const uint8_t*>(data),
                         static_cast<const uint8_t*>(data) + size);
  return noErr;
}

// The desired type is not compared or converted to: the bytes come back as stored, with their type
// in actualType. A null data lets a caller ask for the type and size alone.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType,
                           EventParamType* actualType, UInt32 bufferSize, UInt32* actualSize,
                           void* data) {
  if (!event) return paramErr;
  const auto found = event->parameters.find(name);
  if (found == event->parameters.end()) return eventParameterNotFoundErr;
  const std::vector<uint8_t>& bytes = found->second.bytes;
  if (actualType) *actualType = found->second.type;
  if (actualSize) *actualSize = static_cast<UInt32>(bytes.size());
  if (data) std::memcpy(data, bytes.data(), std::min<size_t>(bufferSize, bytes.size()));
  return noErr;
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* types, void* userData,
                             EventHandlerRef* outHandler) {
  if (!target || !handler || (numTypes && !types)) return paramErr;
  EventHandlerRef installed =
      new OpaqueEventHandlerRef{target, handler, {types, types + numTypes}, userData};
  // The state's list still holds the handler after it leaves the target's chain; LiveHandlers
  // counts over this list, while dispatch uses the chain.
  TheState().handlers.push_back(installed);
  target->handlers.push_back(installed);
  if (outHandler) *outHandler = installed;
  return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler) {
  if (!handler || handler->removed) return paramErr;
  // The flag is what a RunChain walk in progress sees, as its snapshot is untouched by the erase
  // below. The object is not deleted here because that walk may still read it.
  handler->removed = true;
  if (handler->target) {
    std::vector<EventHandlerRef>& chain = handler->target->handlers;
    chain.erase(std::remove(chain.begin(), chain.end(), handler), chain.end());
  }
  return noErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event) {
  if (!callRef || !event) return paramErr;
  return RunChain(callRef->target, event, callRef->next);
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
  if (!event || !target) return paramErr;
  // The newest handler sits at the highest index, so the walk starts there.
  return RunChain(target, event, static_cast<int>(target->handlers.size()) - 1);
}

EventLoopRef GetMainEventLoop() {
  static OpaqueEventLoopRef mainLoop;
  return &mainLoop;
}

OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay,
                               EventTimerInterval interval, EventLoopTimerUPP callback,
                               void* userData, EventLoopTimerRef* outTimer) {
  if (!loop || !callback) return paramErr;
  EventLoopTimerRef timer = new OpaqueEventLoopTimerRef{fireDelay, interval, callback, userData};
  TheState().timers.push_back(timer);
  if (outTimer) *outTimer = timer;
  return noErr;
}

// Only marks the timer, so a callback can remove its own timer or another one while FireTimers
// walks its list; a second removal returns paramErr.
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) {
  if (!timer || timer->removed) return paramErr;
  timer->removed = true;
  return noErr;
}

namespace carbon {

std::vector<EventLoopTimerRef> LiveTimers() {
  std::vector<EventLoopTimerRef> live;
  for (EventLoopTimerRef timer : TheState().timers) {
    if (!timer->removed) live.push_back(timer);
  }
  return live;
}

// Walks the copy LiveTimers returns, so a timer installed by a callback first fires on the next
// call. Delay and interval play no part.
void FireTimers() {
  for (EventLoopTimerRef timer : LiveTimers()) {
    if (timer->removed) continue;  // removed by a timer that fired before it
    ++timer->fired;
    timer->callback(timer, timer->userData);
  }
}

int LiveHandlers() {
  int live = 0;
  for (EventHandlerRef handler : TheState().handlers) live += !handler->removed;
  return live;
}

OSStatus DrawView(HIViewRef view, CGContextRef context) {
  if (!view) return paramErr;
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassControl, kEventControlDraw, 0, 0, &event);
  // The parameter's value is the view pointer itself, hence the address of the local and the size
  // of a pointer; the context below is passed the same way.
  SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
  SetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, sizeof context, &context);
  const OSStatus result = SendEventToEventTarget(event, GetControlEventTarget(view));
  ReleaseEvent(event);
  return result;
}

OSStatus SendKeyEvent(WindowRef window, EventRef event) {
  if (!window) return paramErr;
  if (window->keyboardFocus) {
    const OSStatus result = SendEventToEventTarget(event, &window->keyboardFocus->target);
    // An error from the focused control also stops here; the window gets the event only when the
    // control left it unhandled.
    if (result != eventNotHandledErr) return result;
  }
  return SendEventToEventTarget(event, &window->target);
}

}  // namespace carbon

namespace carbon::detail {

// Detaches a target from its handlers: they count as removed, so running walks skip them, and none
// keeps a pointer to the target.
void DropHandlers(EventTargetRef target) {
  for (EventHandlerRef handler : target->handlers) {
    handler->removed = true;
    handler->target = nullptr;
  }
  target->handlers.clear();
}

}  // namespace carbon::detail
