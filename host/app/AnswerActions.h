// The scenario lines that answer, beforehand, what the add-on will ask of the
// user: its dialogs (by the steps a user takes in them), alerts, file and
// folder dialogs, plan inputs, the progress window and the host's own
// settings dialogs. The lines that follow must ask it.
#pragma once

#include <string>

#include "HostSim.h"
#include "SimDialog.h"

namespace lvhost {

// The transcript shows layouts and items by number and the palette texts by
// item, as the host's codes are (for tests), rather than by their names.
void SetRawTranscript(bool raw);
bool RawTranscript();

// A layout of the module and one of its items as the transcript shows them.
std::string LayoutText(Int32 layout);
std::string ItemText(sim::HostSim& host, const sim::DialogState& dialog, Int16 item);
// The layout a dialog was opened from.
Int32 LayoutOf(const sim::DialogState& dialog);

// The label and value texts the names table lists for the dialog (and its
// tab pages), as "LABEL VALUE" joined by the separator; empty when it lists
// none.
std::string ShownTexts(sim::HostSim& host, const sim::DialogState& dialog,
                       const std::string& separator = ", ");

struct ActionLine;

// The answers, one function a word of the table of commands; each queues
// its answer, or refuses the line.
bool QueueDialogAnswer(ActionLine& line);
bool QueueSettings(ActionLine& line);
bool QueueAlert(ActionLine& line);
bool QueueFolder(ActionLine& line);
bool QueueFile(ActionLine& line);
bool QueuePoint(ActionLine& line);
bool QueuePolygon(ActionLine& line);
bool QueuePick(ActionLine& line);
bool QueueInputCancel(ActionLine& line);
bool QueueProgressCancel(ActionLine& line);

// A fault of the host's plan inputs or settings dialogs in the user's words:
// what the add-on asked and which scenario line answers it; any other fault
// as it stands.
std::string AskedInWords(const std::string& fault);

// Whether text is a whole number, or a finite real number when real is set.
bool IsNumber(const std::string& text, bool real);

}  // namespace lvhost
