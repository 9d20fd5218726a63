// SPDX-License-Identifier: MIT
#include "windows/HelpTopics.h"

#include <array>

namespace holvane::help {

namespace {

using enum Topic;

// The macro only marks the text for translation; the lookup happens when a row is chosen in the
// topic list, where tr() takes the whole literal as its key and setHtml() shows the result. Line
// breaks inside the raw string belong to that key, so even rewrapping a paragraph loses its
// translation and shows the English text until the catalogue follows. The numbers in the samples
// are fixed text and have to agree with each other: 0.1887 + 0.0400 = 0.2287 and 0.1887 - 0.0400 =
// 0.1487, both set against 0.2100.
constexpr const char *patternWindow = QT_TRANSLATE_NOOP("THelpForm", R"(
<h2>The Pattern window</h2>
<p><b>Pattern...</b> (Ctrl+T) in the main window's menu opens a sheet for a whole pattern of
holes and pins. Every verdict is worked out as you type; the pattern is drawn against its zones;
it can float as a gauge would let it; and the window says how far to move the machine to centre
it.</p>
<h3>The sheet</h3>
<p>One row per feature: Pattern, ID, Feature (<i>hole</i> or <i>pin</i>), Modifier (RFS, MMC
or LMC), Tolerance, Size max, Size min, Size, X and Y (the basic location), Measured X and
Measured Y, Fit tolerance (a composite frame's lower segment), Datum, Boundary, Direction,
Engaged length, Measured direction and Uncertainty. The results follow: dX, dY, Position (the true position,
2&middot;&radic;(dX&sup2; + dY&sup2;)), Bonus, Allowed, Used % and Verdict. With a fit the verdict
as measured is named <b>As measured</b> (a composite frame's <b>Upper segment</b>), the fitted
values follow with <b>After fit</b> (<b>Lower segment</b>), and the last column, <b>Result</b>,
is the one that decides; red marks only a failure that decides. A column empty in every row can
be hidden from the column header's menu (<b>Hide Empty Columns</b> hides every empty column from
Fit tolerance on); the file remembers it. Hiding the current cell's column moves the current
cell to the next column shown, so typing never goes into a hidden cell. A file opens at its
first column.</p>
<p>A row with a letter in <b>Datum</b> is a datum feature of size (hole, pin, slot or tab at
MMB, LMB or RMB), tinted and marked in its row header: it is not checked against a tolerance,
its mobility lets the pattern move in the <b>Datum shift</b> fit (see <i>Fits</i>). A slot or
tab needs its <b>Direction</b>; its <b>Engaged length</b> (the length over which it meets its
simulator) and <b>Measured direction</b> (empty: its Direction) let it hold the turn too.</p>
<p>Cells take numbers, expressions (<tt>50*COS(60)</tt>) and, in Size max, the plus/minus
notation (<tt>10.2+.1-0</tt>); a comma reads as a decimal point. <b>FAIL</b> (the position
exceeds Allowed) and <b>SIZE</b> (the size is outside its limits) are red; <b>ERROR</b> is red
and its tooltip names the wrong cell.</p>
<p>As in a spreadsheet: Enter moves down, Tab right, Delete clears, Ctrl+C and Ctrl+V copy and
paste (a first line of column names places the columns; a CMM's Type, Feature or Element column
of hole, cylinder, circle, pin, boss, shaft, slot, tab or key gives each row its feature), Ctrl+D
fills down, Ctrl++ and Ctrl+&minus; insert and delete rows, Ctrl+Shift+D duplicates them, Ctrl+Z
and Ctrl+Shift+Z undo and redo. The line under the sheet says where a paste put each column,
which it left, and a Direction given to a row that is no slot or tab (kept, but it counts only
for a slot or tab).</p>
<h3>Filling it</h3>
<p><b>Bolt Circle...</b> adds holes on a circle; <b>From Main Window</b> adds the main window's
hole; <b>Import...</b> reads a CSV or tab-separated file whose columns are named otherwise, lets
you give every column the sheet can have (the serial, the datum columns and the CMM's among
them) one of the file's, and appends its rows or replaces the sheet's. <b>New</b> (Ctrl+N)
starts an empty sheet; <b>Open</b> and <b>Save</b> read and write the CSV of
<tt>holvane-batch</tt> (a file opens with the fit its first line names, or none), <b>Open
Recent</b> lists the last files. A QIF results file from a CMM opens too: its CMM position and
status stand beside Holvane's, and a row where they differ, or whose CMM value is not a
number, is marked, its tooltip saying how.</p>
<p>Files of any size open, as far as memory holds their rows: a large one is read as it comes
(a QIF file's point clouds are passed over), with its progress and <b>Cancel</b> once it takes
more than a moment; Cancel leaves the sheet as it was. Rows that would not fit into memory are
refused with a message that says so: <tt>holvane-batch</tt> reads such a file as a stream. Save
writes a large sheet as it goes and replaces the file only once it is whole.</p>
<p>Ctrl+Tab and Ctrl+Shift+Tab leave the sheet; the plot takes the arrow keys.</p>
<h3>How a verdict came about</h3>
<p>A row's Verdict tooltip, and the pane under the moves for the current row, give its working:
the deviations, the true position, which bonus rule applied, the size check, Allowed and the
comparison by the row's decision rule (with <b>Guarded</b> both sums, e.g. &ldquo;0.1887 + U
0.0400 = 0.2287 &gt; 0.2100, but 0.1887 - U 0.0400 = 0.1487 &le; 0.2100: UNDECIDED, the
measurement cannot tell&rdquo;), and with a fit the fitted point and the final result. With a
fit the summary names its counts: <i>as measured</i> and <i>final</i>.</p>
<h3>The plot</h3>
<p>Left, the pattern to scale with its zones and deviations magnified by the factor printed above
it (dot: measured; ring: after the fit). Right, the <b>zone overlay</b>: every zone scaled to one
circle, as on paper gauging, with rings at 50 % and 100 % of the zone; the feature farthest out
is the worst. Point at a feature to see its values; click it to select its row.</p>
<h3>Parts and capability</h3>
<p>A file with a <tt>serial</tt> column holds many parts: rows with the same Pattern and serial
are one part, fitted and summed up on its own. The <b>Part</b> list shows all parts or one. The
summary names the part among the parts and the pattern among the part's patterns (&ldquo;Part 89,
pattern A|B|C (1 of the part's 2 patterns)&rdquo;), and above it the whole file's final results
stay in view whichever part is shown. The Capability view opens by itself for a file of two
parts or more, and closes for a file without serials. <b>Pattern &gt; Capability</b>
(Ctrl+Shift+C) shows each feature's capability over the parts, as
<tt>holvane-batch --capability</tt> gives it: the parts per million expected outside the zone and
Ppk, from the deviations in units of each part's own zone (not from a normal curve of the
position values, which misleads). The table leads with the verdict: Parts, Out, Ppk, its
<b>Lower bound</b> (Ppk is at least this with 95 % confidence, from the number of parts), ppm
out and <b>Capable</b>: whether Ppk reaches the <b>Target Ppk</b> (1.33 unless you change it),
or, with <b>By lower bound</b> ticked, whether the lower bound does; fewer than 3 parts are
too few. The target and the tick box are saved with the file. <b>Model</b> says whether the
deviations follow the normal distribution the figures rest on (Mardia's test, from 20 parts);
a warning mark flags one that does not, whose ppm and Ppk are then estimates under a model the
data does not follow. Each column's tooltip names its column in the capability file. For the
selected feature, the scatter shows every part in its zone (the circle) with the mean and the
99.73 % ellipse, and the run chart each part's Used % with the centre line and natural process
limits of an individuals chart (orange; a point beyond them is ringed by a diamond); click a
point to select its row.</p>
<p>For the fits see <i>Fits</i>; for the report, <i>Report</i>.</p>
)");

// The constant's name differs from the enumerator Fits, which using enum brings into this scope,
// by its case alone; mixing them up in the table does not compile, as a Topic does not convert to
// a pointer. Two rules of the text in numbers: a datum hole with an MMB size of 10.0 and an actual
// mating size of 10.2 may move by (10.2 - 10.0) / 2 = 0.1. Under Guarded, with Allowed 0.21 and U
// 0.04, a position passes up to 0.17, fails beyond 0.25 and is UNDECIDED in between.
constexpr const char *fits = QT_TRANSLATE_NOOP("THelpForm", R"(
<h2>What each fit means on a drawing</h2>
<p>The fit moves the measured pattern as one rigid body so that the feature worst off, measured
against its own zone (bonus included), is as well off as it can be. The summary gives the counts
and the worst feature before and after, and the text beside the plot the moves that centre the
pattern.</p>
<ul>
<li><b>None</b>: every feature on its own, located and oriented from the datums of its frame: a
single-segment frame, or the upper segment of a composite frame.</li>
<li><b>Translate</b>: the pattern may move but not turn. This is the lower segment of a composite
frame that references the primary and the secondary datum (the pattern's orientation to both is
controlled, its location is not), or a pattern located from a datum feature referenced at MMB,
which may shift as far as that feature departs from its MMB boundary: give that distance as
<b>Max shift</b> (a datum hole can move its axis by half of its actual mating size minus its MMB
size; the calculator beside the box works it out).</li>
<li><b>Translate and rotate</b>: the pattern may move and turn in its plane: the lower segment of
a composite frame that references the primary datum only.</li>
</ul>
<p><b>Datum shift</b>: the pattern moves and turns only as far as its datum features of size
let the part move on its gauge. A datum hole at MMB whose actual size is above its MMB size may
move by half the difference, a slot only across its width; a degree of freedom that no datum
feature holds is free. The turn is held by datum features at two or more places, or by a slot
or tab with its Engaged length: both ends of that length stay within its mobility. A slot or tab
alone without one leaves the turn free, and the fit says so instead of turning the pattern at
will; a datum hole or pin alone leaves the turn free, as the drawing does (A | B(M)). A datum
letter given on two rows, and more than 32 datum features in one pattern, are errors of the
fit. The moves text says how far the pattern moved and how much of each
datum's mobility that used. The datum shift is not bonus: no feature's tolerance grows by it.</p>
<p>A composite frame's two segments: Tolerance is the upper segment, Fit tolerance the lower
one. A row with its own Fit tolerance must pass both, its verdict before the fit and after it; a
row without one is judged by the fit alone. SIZE and ERROR stay the row's result after a fit.</p>
<h3>Decision rule</h3>
<p>With <b>Simple</b> a position up to Allowed passes. With <b>Guarded</b> (guarded acceptance,
ISO 14253-1) a row passes only when its position plus U, the expanded uncertainty of the
measurement (k = 2), is within Allowed, and fails only when its position minus U is beyond it;
in between it is UNDECIDED, which is not a pass. A row's Uncertainty cell overrides the
window's U.</p>
)");

// The text is HTML inside a raw string, and both have their rules. A literal less-than sign or
// ampersand must be written as an entity, or the browser may read it as markup; the drawing
// symbols are entities as well, which keeps the source plain ASCII. The raw string ends at the
// first closing parenthesis followed directly by a double quote, so quotations in the prose use
// the ldquo and rdquo entities, which can stand next to a parenthesis. Page counts such as 120 and
// 1,481 are sample text; nothing fills them in.
constexpr const char *report = QT_TRANSLATE_NOOP("THelpForm", R"(
<h2>The report</h2>
<p><b>Report...</b> (Ctrl+R) in either window asks for the part number, revision, drawing,
balloon, the feature control frame as written, units, serial or lot, operation, inspector,
instrument and notes, with the date and time filled in, and makes a PDF file or prints. Each window
keeps its own fields: the main window's stay until the program ends; the Pattern window's belong
to the file it shows (a file's <tt>#</tt> lines bring them, File &gt; New empties them). The
units are empty until you choose them or the file states them.</p>
<p>A feature control frame written as on the drawing, such as <tt>&#x2316; &Oslash;0.014 &#x24C2;
A B C</tt> or <tt>POS DIA 0.1 (M) A B(M) C</tt>, is drawn on the report as a frame of boxes;
anything else is shown as typed.</p>
<p><b>The main window's report</b> is one page: the fields, IN TOLERANCE or OUT OF TOLERANCE in
words and colour (OUT OF TOLERANCE (size) for a hole whose actual diameter lies outside its
limits, whatever its position, with &ldquo;rejected&rdquo; beside its results), the boxes as typed with their values, the results (true position, bonus
tolerance, true position at MMC), the working of every value, and the window's picture.</p>
<p><b>The Pattern window's report</b>: the fields, IN TOLERANCE only when every feature's final
result passes, with what that rests on (as measured, or after which fit), each pattern's
summary, moves and plot, and the sheet with each feature's size limits, modifier, true position
and verdict (a datum feature's offset and mobility under <b>Offset</b> and <b>Mobility</b>), over as many pages as it needs, each with &ldquo;page n of m&rdquo; and the part
and serial. With the datum shift it gives each datum's size, boundary, mobility and the part of
it used; with a decision rule the rule, U and the count of UNDECIDED.</p>
<p><b>A lot of parts</b> (a sheet with a serial column and more than one part) leads with what
failed: page 1 counts the parts (pass, fail, size, error) beside the features, lists every
failed result with its part, feature and how far it is out (the position beyond its zone and
the Used %, or the size beyond its limit), over as many pages as it needs, then gives one line
per part: its features, how many pass, fail, are out of size or undecided, its worst feature
with that feature's Used %, and the fit's move. Pattern plots follow for the parts the dialog's
<b>Pattern plots</b> choice names: <i>Parts that failed and the worst part</i> (the default),
<i>All parts</i> or <i>None</i>. A last page gives the capability of each feature as the
Capability view shows it (its verdict against the target, Ppk's lower bound, the model check),
with the scatter and run chart of the worst feature and of every feature not capable.</p>
<p>A long report counts its pages first (&ldquo;counting the pages, 120 so far&rdquo;), then
says which it draws (&ldquo;page 12 of 1,481&rdquo;); <b>Cancel</b> stops it, and nothing is
written or printed.</p>
<p>In the Pattern window the dialog's check box <b>Keep these fields in the pattern file</b>
writes the fields at the next save as <tt>#</tt> comment lines before the header; opening such a
file brings them back.</p>
)");

// The table's attributes can use plain double quotes because a raw string needs no escapes. Line
// breaks in the source collapse to blanks when shown, except inside the pre element, where they
// would appear as typed. The result columns build on each other: dx 0.03 and dy 0.04 give a
// position of 2 x 0.05 = 0.10; a tolerance of 0.10 with a bonus of 0.10 gives allowed 0.20, and
// used is then 50. The Pattern window's page describes the same results under its own headings, so
// a change of rule has to reach both texts.
constexpr const char *batch = QT_TRANSLATE_NOOP("THelpForm", R"(
<h2>holvane-batch</h2>
<p>Checks every feature of a CSV table from the command line and writes each row with its
results; the Pattern window's files are its files.</p>
<pre>holvane-batch [OPTIONS] [FILE]</pre>
<p>FILE, or standard input when it is absent or <tt>-</tt>; rows to standard output.</p>
<table border="1" cellspacing="0" cellpadding="3">
<tr><th align="left">Option</th><th align="left"></th></tr>
<tr><td><tt>--fit none|translate|rotate|datum</tt></td><td>the best fit of each pattern (default none); datum: the datum shift</td></tr>
<tr><td><tt>--max-shift S</tt></td><td>the most a pattern may move, where it has no max_shift</td></tr>
<tr><td><tt>--summary FILE</tt></td><td>one row per pattern, written when the run succeeds</td></tr>
<tr><td><tt>--capability FILE</tt></td><td>one row per feature over the parts: ppm outside its zone, Ppk and Pp, Ppk's lower 95 % bound, capable and the model check</td></tr>
<tr><td><tt>--ppk-target X</tt></td><td>the Ppk a feature must reach to be capable (default 1.33)</td></tr>
<tr><td><tt>--by-lower-bound</tt></td><td>judge Ppk's lower bound rather than Ppk</td></tr>
<tr><td><tt>--decision-rule simple|guarded</tt></td><td>how the uncertainty counts (default simple)</td></tr>
<tr><td><tt>--uncertainty U</tt></td><td>the expanded uncertainty of a position, where a row has none</td></tr>
<tr><td><tt>--compare-cmm</tt></td><td>a QIF file's rows: <tt>cmm_agree</tt>, and a disagreement fails</td></tr>
<tr><td><tt>--decimals N</tt></td><td>decimals of the numbers written, 0 to 12 (default 4)</td></tr>
<tr><td><tt>--delimiter D</tt></td><td><tt>,</tt> <tt>;</tt> or <tt>tab</tt> (default: guessed from the header)</td></tr>
<tr><td><tt>--decimal-comma</tt></td><td>commas in numbers are decimal points, in and out</td></tr>
<tr><td><tt>--jobs N</tt></td><td>threads (default one per core)</td></tr>
</table>
<h3>Input columns</h3>
<p>FILE may also be a QIF 3 results file from a CMM, read as a table of these columns.
Columns are found by their header name, in any order and letter case; other columns are copied through.
<tt>pattern</tt>, <tt>id</tt>, <tt>feature</tt> (hole or pin), <tt>modifier</tt> (RFS, MMC or
LMC), <tt>tolerance</tt> (required), <tt>size_max</tt>, <tt>size_min</tt>, <tt>size</tt> (MMC
and LMC need all three), <tt>x</tt>, <tt>y</tt>, <tt>mx</tt>, <tt>my</tt> (required),
<tt>fit_tolerance</tt>, <tt>max_shift</tt>; <tt>serial</tt> (many parts), <tt>datum</tt>,
<tt>boundary</tt>, <tt>direction</tt> (datum features of size), <tt>uncertainty</tt>.</p>
<h3>Result columns</h3>
<p><tt>dx</tt>, <tt>dy</tt> (measured minus basic), <tt>position</tt> (the true position),
<tt>bonus</tt>, <tt>allowed</tt> (tolerance + bonus), <tt>used</tt> (position as a percentage of
allowed), <tt>verdict</tt> (ERROR, SIZE, FAIL, UNDECIDED, DATUM or PASS) and <tt>message</tt>; with a fit
<tt>fit_dx</tt>, <tt>fit_dy</tt>, <tt>fit_position</tt>, <tt>fit_allowed</tt>,
<tt>fit_used</tt>, <tt>fit_verdict</tt>.</p>
<p>Exit status: 0 when every row's final result is PASS, 1 otherwise, 2 when the input cannot be
processed (standard error names the line).</p>
)");

// The titles and pages are translated where the help window shows them; holvane-batch is the
// program's name.
constexpr std::array pages{
    TopicPage{MainWindow, QT_TRANSLATE_NOOP("THelpForm", "Main window"), ""},
    TopicPage{PatternWindow, QT_TRANSLATE_NOOP("THelpForm", "Pattern window"), patternWindow},
    TopicPage{Fits, QT_TRANSLATE_NOOP("THelpForm", "Fits"), fits},
    TopicPage{Report, QT_TRANSLATE_NOOP("THelpForm", "Report"), report},
    TopicPage{Batch, "holvane-batch", batch},
};

} // namespace

// The position of an entry is also its row in the help window's list: buildTopics() adds the
// titles in this order, and the row handler and currentTopic() use the row as an index into the
// same span. For Fits, showTopic() finds index 2 and selects row 2, and the handler then shows
// pages[2].html. Each topic should have exactly one entry. showTopic() does not stop at a match,
// so of two entries the last would win, and for a topic with none the row stays where it was, with
// the earlier text still showing.
std::span<const TopicPage> topicPages()
{
    // Converts the constant array to a span without copying a page; the caller gets a view and
    // owns nothing. The array has static storage and never changes, so each call yields the same
    // address, length and order. The help window relies on this: it fills its list from one call
    // and later indexes the result of another with the row it was given. If the pages were ever
    // built at run time, they would need storage that lasts as long, and an order that stays the
    // same between calls.
    return pages;
}

// Looks up one entry by its topic instead of its position, so callers need not know the order of
// the table. It hands out a reference into the static array: there is no null to check for, and
// the reference stays good for the rest of the program. A topic without an entry is not reported;
// the caller gets the first page instead. Code that has to tell the two cases apart can compare
// the topic of the returned page with the one it asked for.
const TopicPage &topicPage(Topic topic)
{
    // The loop variable must stay a reference. With a copy, the return below would hand out a
    // reference to a local object that ends with the loop step, and the caller would read dead
    // memory. The search goes from the front and stops at the first match: for Fits it passes
    // MainWindow and PatternWindow and returns the third entry. A linear search is enough for a
    // table this short, and it keeps working when entries are reordered, which indexing by the
    // enumerator's number would not.
    for (const TopicPage &page : pages)
        if (page.topic == topic)
            return page;
    // Reached when no entry carries the topic, for instance after an enumerator was added without
    // a row in the table, or for a number cast to Topic. The function returns a reference, so it
    // needs a real object on this path too; front() is valid because the array has a fixed,
    // non-zero length. The fallback is whichever entry stands first, at present the one for
    // MainWindow, so moving another page to the top also changes what an unlisted topic gets.
    return pages.front();
}

} // namespace holvane::help
