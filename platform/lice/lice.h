#pragma once

// Our stand-in for the LICE drawing kit and the piece of the system text layer the editor uses:
// bitmaps, blits and shapes, fonts, and PNG files.
#include "LICE_Bitmap.h"
#include "LICE_CachedFont.h"
#include "LICE_Draw.h"
#include "LICE_Pixel.h"
#include "LICE_Png.h"
#include "SwellFont.h"
