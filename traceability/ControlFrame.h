// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// A position feature control frame read from the text a report's field holds, so that the
// report can draw it as the drawing does: a row of boxes with the symbol, the tolerance with its
// modifier, and the datum references.
namespace holvane {

enum class FrameModifier { None, Mmc, Lmc, Rfs };

struct FrameDatum
{
    QString letter;
    FrameModifier modifier = FrameModifier::None; // at MMB, LMB or RMB

    bool operator==(const FrameDatum &) const = default;
};

struct ControlFrame
{
    bool diameter = false; // the Ø before the tolerance
    QString tolerance;     // as written ("0.014", "0,1")
    FrameModifier modifier = FrameModifier::None;
    QList<FrameDatum> datums;

    bool operator==(const ControlFrame &) const = default;
};

// Reads a position frame written in any of the usual ways: "⌖ Ø0.014 Ⓜ A B C",
// "POS DIA 0.1 (M) A B(M) C", "|⌖|Ø0.1M|A|B|C|", "TP 0.2 MMC A-B"... The position symbol (or
// POS, POSITION, TP) may be left out; the diameter is Ø, ⌀ or DIA; a modifier is a circled
// letter, a letter in parentheses, MMC/LMC/RFS (MMB/LMB after a datum), or after the tolerance
// a bare M, L or S; datums are letters. Answers nothing for text that is not such a frame,
// which the report then shows as written.
std::optional<ControlFrame> parse_control_frame(QStringView text);

// The circled letter of a modifier (Ⓜ, Ⓛ, Ⓢ), empty for none.
QString modifier_symbol(FrameModifier modifier);

} // namespace holvane
