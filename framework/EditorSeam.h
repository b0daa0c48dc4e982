#pragma once

// The framework reaches the editor only through IGraphics's virtual table and does not link the
// editor library. The undefined-behaviour sanitizer's dynamic type check of such a call needs the
// editor's type information, so the few functions that call into the editor opt out of that one
// check; every other check stays on.
#define MALVOREN_EDITOR_SEAM __attribute__((no_sanitize("vptr")))
