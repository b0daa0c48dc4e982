#include "IGraphics.h"

IGraphics::~IGraphics() = default;

void IGraphics::CreateDrawBitmaps() {}

void IGraphics::UpdateParamControls(int, double, bool) {}
