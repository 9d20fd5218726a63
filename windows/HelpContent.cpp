// SPDX-License-Identifier: MIT
#include "windows/HelpContent.h"

#include <QtGlobal>

#include <array>

namespace holvane::help {

namespace {

using enum ItemKind;

// In reading order. The texts (translated where the page is built) keep the CR LF line breaks of
// the page's design. Columns: name, kind, {x, y, width, height}, font pixels, bold, centred, text
// or picture.
// clang-format off
constexpr std::array items{
    HelpItem{"Label1", Heading, {30, 8, 417, 33}, 26, false, true, QT_TRANSLATE_NOOP("THelpForm", "Holvane Help")},
    HelpItem{"Label7", BodyText, {19, 45, 477, 71}, 0, false, false,
             QT_TRANSLATE_NOOP("THelpForm", "True position is the theoretical location of a hole or feature as shown on the "
             "drawing, at its basic dimensions. A true position of 0.000 means the hole is "
             "exactly where it should be. A true position of 0.010 means the hole is 0.010 off "
             "from where it should be; if that is more than the tolerance on the drawing, the "
             "hole is out of tolerance.")},
    HelpItem{"Label2", BodyText, {18, 117, 467, 167}, 0, false, false,
             QT_TRANSLATE_NOOP("THelpForm", "Holvane works out the basic dimensions of the drawing from its limits.\r\n"
             "\r\n"
             "1. Put in the position tolerance from the drawing.\r\n"
             "2. Tick the Diameter check box when the drawing gives a diameter true position.\r\n"
             "3. Fill in all the maximum and minimum dimensions from the drawing; the mean "
             "(basic) dimensions are computed for you.\r\n"
             "4. Fill in the Actual X and Actual Y dimensions measured on the part.\r\n"
             "5. If the drawing's tolerance allows maximum material condition, tick the MMC "
             "check box and fill in the actual hole diameter.\r\n"
             "\r\n"
             "There is no need to press Enter: the calculation updates whenever anything "
             "changes.")},
    HelpItem{"Image1", Picture, {16, 284, 481, 300}, 0, false, false, ":/help-image1.png"},
    HelpItem{"Label5", BodyText, {16, 583, 475, 27}, 0, false, false,
             QT_TRANSLATE_NOOP("THelpForm", "When Holvane calculated result is in RED, the value is out of tolerance.")},
    HelpItem{"Label8", Heading, {14, 618, 481, 21}, 14, true, true,
             QT_TRANSLATE_NOOP("THelpForm", "Maximum Material Condition - MMC")},
    HelpItem{"Label9", BodyText, {20, 644, 471, 44}, 0, false, false,
             QT_TRANSLATE_NOOP("THelpForm", "An M symbol in the tolerance callout of the drawing allows extra tolerance: the "
             "bonus, equal to how much the actual size of the hole exceeds the minimum size "
             "allowed for it.")},
    HelpItem{"Line1", RedRule, {12, 702, 483, 1}, 0, false, false, ""},
    HelpItem{"Label4", Heading, {14, 708, 467, 32}, 26, false, true, QT_TRANSLATE_NOOP("THelpForm", "Short-Cut Method")},
    HelpItem{"Label3", BodyText, {12, 746, 483, 45}, 0, false, false,
             QT_TRANSLATE_NOOP("THelpForm", "If you already know how far the hole is off from basic in X and in Y, you may put "
             "these deviations in the Actual X and Actual Y boxes together with the tolerance, "
             "and leave every other box blank.")},
    HelpItem{"Image4", Picture, {10, 796, 487, 300}, 0, false, false, ":/help-image4.png"},
    HelpItem{"Label6", BodyText, {8, 1101, 489, 128}, 0, false, false,
             QT_TRANSLATE_NOOP("THelpForm", "MMC needs the minimum allowed diameter of the hole and its actual diameter. It "
             "does not matter whether you work in inches or millimetres, as long as you use "
             "one unit throughout.\r\n"
             "\r\n"
             "Radial or Diameter Holvane.\r\n"
             "Most drawings carry the diameter symbol in the feature control frame: a tolerance "
             "of .005 then means a circular zone .005 in diameter around the basic point. "
             "Without the symbol, .005 is the radius of the zone, and the zone is twice as "
             "large.")},
    HelpItem{"Label11", Heading, {26, 1241, 363, 24}, 14, true, true,
             QT_TRANSLATE_NOOP("THelpForm", "Plus and Minus Dimensions")},
    HelpItem{"Label12", BodyText, {12, 1266, 287, 177}, 0, false, false,
             QT_TRANSLATE_NOOP("THelpForm", "Dimensions may also be entered in plus and minus form, in the Max boxes only.\r\n"
             "After the main number, type a plus and minus sign pair, or only a plus, or only a "
             "minus, and then the second number, as in .2525+-.005\r\n"
             "You can also have 0.2525+.01-.005\r\n"
             "The minimum, maximum and mean are computed from this, and the computed mean is "
             "shown in parentheses.")},
    HelpItem{"Image2", PictureAtPixelSize, {312, 1282, 171, 91}, 0, false, false,
             ":/help-image2.png"},
    HelpItem{"Label10", Heading, {12, 1444, 65, 24}, 14, true, false, QT_TRANSLATE_NOOP("THelpForm", "Printing")},
    HelpItem{"Label13", BodyText, {12, 1464, 461, 59}, 0, false, false,
             QT_TRANSLATE_NOOP("THelpForm", "The Print button will print a picture of the form as shown on the screen.\r\n")},
    HelpItem{"Label14", Heading, {12, 1499, 95, 24}, 14, true, false, QT_TRANSLATE_NOOP("THelpForm", "Save/Load")},
    HelpItem{"Label15", BodyText, {12, 1519, 461, 60}, 0, false, false,
             QT_TRANSLATE_NOOP("THelpForm", "On the System Menu there are choices to Save or Load the current data from a "
             "file. Files have the \".hvfile\" extension.\r\n")},
    HelpItem{"Label16", Heading, {12, 1553, 120, 24}, 13, true, false, QT_TRANSLATE_NOOP("THelpForm", "Stay On Top")},
    HelpItem{"Label17", BodyText, {12, 1575, 461, 40}, 0, false, false,
             QT_TRANSLATE_NOOP("THelpForm", "You can make the Holvane program stay on top of all other windows by going to the "
             "System menu and choosing \"Stay On Top\"")},
};
// clang-format on

} // namespace

// Gives buildControls() the table to walk; makeItem() turns each entry into one child widget. The
// order matters because Qt stacks later siblings above earlier ones and some boxes overlap:
// Label13 covers y 1464 to 1523 (1464 + 59), while Label14 starts at 1499 and so lies on top of
// it. The names become object names, and FormCreate() looks up the labels to strip by them. A
// label renamed only here is skipped there without an error and keeps its carriage returns, so
// strippedLabels must change with it.
std::span<const HelpItem> helpItems()
{
    // The span holds just a pointer and a count, so the array behind it has to outlive the caller;
    // at namespace scope it lasts as long as the program, where a local array would be gone on
    // return. The strings need that lifetime too: makeItem() stores a picture's path as a bare
    // pointer, read only when loadPictures() runs at the first showing. The boxes are handed out
    // unchecked. The content widget has a fixed size, so an item added below Label17, which ends
    // at 1575 + 40 = 1615, is cut off unless contentHeight grows with it.
    return items;
}

} // namespace holvane::help
