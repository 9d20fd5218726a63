// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

namespace holvane {

// The About box's picture: twelve yellow five-pointed stars in a ring on black, 800 x 800.
QImage starRingPicture();

} // namespace holvane
