// SPDX-License-Identifier: MIT
#pragma once

#include "qif/QifReader.h"

#include <string_view>

// The row builder: the table of a QIF file (its header, comment lines and rows) from the
// document's index (QifIndex.h), one row per position characteristic measured and then the
// datum rows, each cell found by the resolvers (QifResolvers.h).
namespace holvane::qif {

struct QifIndex;

// sourceName goes into the "# Source:" comment.
QifTable build_table(const QifIndex &index, std::string_view sourceName);

} // namespace holvane::qif
