// The user's side of the survey imports' dialogs for the command targets:
// each answer is made of a few of the input's bytes.
#pragma once

#include <cstdint>
#include <string>

#include "FuzzHost.h"
#include "SimDialog.h"
#include "SimInterface.h"
#include "dialogs/import/ImportResultsDialog.h"

namespace fuzz {

// The items of a text or grid options dialog; 0 where it has none.
struct OptionItems {
    Int16 skipFirstRow;
    Int16 exchange;
    Int16 unit;
    Int16 layout;
    Int16 decimalMark;
    Int16 delimiter;
    Int16 minSpaces;
    Int16 character;
    Int16 filter;
};

constexpr OptionItems kTextOptionItems{11, 12, 14, 16, 18, 20, 21, 22, 24};
constexpr OptionItems kAscOptionItems{0, 9, 11, 0, 13, 15, 16, 17, 19};

// Cancel, or the layout, delimiter, unit, decimal mark, flags and filter
// distance, then OK; cancel when OK left the dialog open.
inline void AnswerOptions(sim::DialogDriver& d, const OptionItems& items, uint8_t how,
                          uint8_t format, uint8_t other, double filter)
{
    if ((how & 1) != 0) {
        d.Click(2);
        return;
    }
    if (items.layout != 0) d.Select(items.layout, Int16(1 + (format & 7) % 7));
    const Int16 delimiter = Int16(1 + ((format >> 3) & 3));
    d.Select(items.delimiter, delimiter);
    if (delimiter == 4)
        d.Type(items.character, std::string(1, char(other)));
    else if (delimiter == 3)
        d.Type(items.minSpaces, Int32(1 + (other & 3)));
    // Entry 4 of the unit popup is a separator.
    static const Int16 units[] = {1, 2, 3, 5, 6};
    d.Select(items.unit, units[(how >> 1) % 5]);
    d.Select(items.decimalMark, Int16(1 + ((format >> 5) & 1)));
    if (items.skipFirstRow != 0) d.Check(items.skipFirstRow, (how & 0x20) != 0);
    d.Check(items.exchange, (how & 0x40) != 0);
    d.Type(items.filter, filter);
    d.Click(1);
    if (!d.Closed()) d.Click(2);
}

// The import results dialog: OK, cancel, "Import again..." or OK with an
// import area cut from the data's box at the given 256ths.
inline void AnswerResults(sim::DialogDriver& d, uint8_t how, uint8_t low, uint8_t high)
{
    constexpr Int16 kImportAgain = 15, kArea = 19, kXMin = 21, kYMin = 23, kXMax = 25, kYMax = 27,
                    kAreaXMin = 30, kAreaYMin = 31, kAreaXMax = 32, kAreaYMax = 33;
    switch (how & 3) {
        case 0: d.Click(1); return;
        case 1: d.Click(2); return;
        case 2: d.Click(kImportAgain); break;
        default: {
            d.Check(kArea, true);
            if (!d.Enabled(kAreaXMin)) break;
            const double xMin = d.Real(kXMin), xMax = d.Real(kXMax);
            const double yMin = d.Real(kYMin), yMax = d.Real(kYMax);
            d.Type(kAreaXMin, xMin + (xMax - xMin) * low / 256.0);
            d.Type(kAreaXMax, xMin + (xMax - xMin) * high / 256.0);
            d.Type(kAreaYMin, yMin + (yMax - yMin) * high / 256.0);
            d.Type(kAreaYMax, yMin + (yMax - yMin) * low / 256.0);
            d.Click(1);
        }
    }
    if (!d.Closed()) d.Click(2);
}

// One round of a text or grid import: its options dialog, then the import
// results dialog; the last round takes no "Import again...".
inline void QueueOptionsAndResults(Answers& answers, Int32 optionsDialog, const OptionItems& items,
                                   bool last)
{
    const uint8_t how = answers.Next(), format = answers.Next(), other = answers.Next();
    const double filter = answers.Distance(100.0);
    uint8_t result = answers.Next();
    const uint8_t low = answers.Next(), high = answers.Next();
    if (last && (result & 3) == 2) result = 0;
    sim::UserInterface& ui = Host().UI();
    ui.ExpectDialog(optionsDialog, [=](sim::DialogDriver& d) {
        AnswerOptions(d, items, how, format, other, filter);
    });
    ui.ExpectDialog(kImportResultsDialogId,
                    [=](sim::DialogDriver& d) { AnswerResults(d, result, low, high); });
}

}  // namespace fuzz
