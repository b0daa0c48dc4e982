#pragma once

/**
 * Modifier state of one mouse event, filled by the front-ends. `right` is the secondary button or
 * Command with the primary one; `wheel` is set by the wheel dispatch.
 */
struct IMouseMod {
  bool left = false;
  bool right = false;
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool wheel = false;

  constexpr bool operator==(const IMouseMod&) const = default;
};
