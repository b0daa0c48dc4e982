#pragma once

/** How a control's drawing calls combine with what is already in the drawing bitmap. */
struct IChannelBlend {
  /** Any value not listed blends like `kBlendAlpha`. */
  enum BlendMethod { kBlendAlpha = 0, kBlendCopy = 1, kBlendAdditive = 2, kBlendDodge = 3 };

  int mMethod = kBlendAlpha;
  /** Opacity handed with every drawing call: 1.0 normally, 0.25 while grayed or dimmed. */
  float mWeight = 1.0f;

  constexpr IChannelBlend() = default;
  constexpr IChannelBlend(int method, float weight = 1.0f) : mMethod(method), mWeight(weight) {}
};
