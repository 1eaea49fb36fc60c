#pragma once

#include <QtGlobal>

namespace Bitmap {

// Au-delà, une image ne se charge pas : décidé avant toute allocation.
constexpr qint64 CoteMax = 32767;
constexpr qint64 PixelsMax = 128LL * 1024 * 1024;

} // namespace Bitmap
