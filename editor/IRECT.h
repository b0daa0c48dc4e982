#pragma once

/**
 * A rectangle in editor pixels: origin at the editor's top-left corner, y growing downwards;
 * `right` and `bottom` are exclusive. All four fields 0 means empty; a rectangle of zero width
 * elsewhere is not empty, but it contains no point.
 */
struct IRECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr IRECT() = default;
  constexpr IRECT(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

  constexpr bool Empty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  constexpr int W() const { return right - left; }
  constexpr int H() const { return bottom - top; }

  constexpr bool Contains(int x, int y) const {
    return !Empty() && x >= left && x < right && y >= top && y < bottom;
  }

  /**
   * Inclusive on this rectangle's far side but not on the other's: a rectangle whose right edge
   * equals the other's left edge overlaps it, not the other way round. The redraw and the blit
   * clipping depend on exactly this asymmetry.
   */
  constexpr bool Overlaps(const IRECT& b) const {
    return !Empty() && !b.Empty() && right >= b.left && left < b.right && bottom >= b.top &&
           top < b.bottom;
  }

  /** The smallest rectangle holding both; an empty operand leaves the other unchanged. */
  constexpr IRECT Union(const IRECT& b) const {
    if (Empty()) return b;
    if (b.Empty()) return *this;
    return IRECT(left < b.left ? left : b.left, top < b.top ? top : b.top,
                 right > b.right ? right : b.right, bottom > b.bottom ? bottom : b.bottom);
  }

  /** Empty unless the two overlap (in the sense of `Overlaps`). */
  constexpr IRECT Intersection(const IRECT& b) const {
    if (!Overlaps(b)) return IRECT();
    return IRECT(left > b.left ? left : b.left, top > b.top ? top : b.top,
                 right < b.right ? right : b.right, bottom < b.bottom ? bottom : b.bottom);
  }

  constexpr bool operator==(const IRECT&) const = default;
};
