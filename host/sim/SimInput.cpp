#include "SimInput.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "APIErrors.h"
#include "HostSim.h"
#include "SimText.h"

namespace sim {

void PlanInput::QueuePoint(const API_Coord3D& point, std::vector<API_Coord3D> cursor,
                           const API_Neig& neig)
{
    Answer answer;
    answer.point = point;
    answer.neig = neig;
    answer.cursor = std::move(cursor);
    answers.push_back(std::move(answer));
}

void PlanInput::QueueCancel(std::vector<API_Coord3D> cursor)
{
    Answer answer;
    answer.kind = Answer::Kind::Cancel;
    answer.error = APIERR_CANCEL;
    answer.cursor = std::move(cursor);
    answers.push_back(std::move(answer));
}

void PlanInput::QueueError(GSErrCode code)
{
    Answer answer;
    answer.kind = Answer::Kind::Error;
    answer.error = code;
    answers.push_back(std::move(answer));
}

void PlanInput::QueuePolygon(std::vector<API_Coord3D> nodes, std::vector<API_Coord3D> cursor)
{
    Answer answer;
    answer.kind = Answer::Kind::Polygon;
    answer.nodes = std::move(nodes);
    answer.cursor = std::move(cursor);
    answers.push_back(std::move(answer));
}

std::string PlanInput::Described(const Answer& answer)
{
    char text[96];
    switch (answer.kind) {
        case Answer::Kind::Point:
            std::snprintf(text, sizeof text, "point %.10g %.10g", answer.point.x, answer.point.y);
            return text;
        case Answer::Kind::Polygon:
            return "polygon of " + std::to_string(answer.nodes.size()) + " node(s)";
        case Answer::Kind::Cancel:
            return "cancel-input";
        case Answer::Kind::Error:
            break;
    }
    return "error " + std::to_string(answer.error);
}

std::vector<std::string> PlanInput::Faults() const
{
    std::vector<std::string> all = faults;
    if (!answers.empty()) {
        std::string left = std::to_string(answers.size()) + " input answer(s) never asked for:";
        for (size_t i = 0; i < answers.size(); ++i)
            left += (i == 0 ? " " : ", ") + Described(answers[i]);
        all.push_back(left);
    }
    return all;
}

GSErrCode PlanInput::Run(const std::string& name, API_CursorCallback cursorCallback, bool polygon,
                         Answer& answer)
{
    const bool click = !answers.empty() && (answers.front().kind == Answer::Kind::Point ||
                                            answers.front().kind == Answer::Kind::Polygon);
    if (answers.empty() || (click && (answers.front().kind == Answer::Kind::Polygon) != polygon)) {
        // The user can always cancel.
        const std::string fault =
            name + (answers.empty() ? " was not answered" : " does not fit the next answer");
        faults.push_back(fault);
        journal.Add("FAULT " + fault);
        return APIERR_CANCEL;
    }
    answer = std::move(answers.front());
    answers.pop_front();
    if (cursorCallback != nullptr) {
        for (const API_Coord3D& position : answer.cursor) {
            API_CursorPos cursor;
            std::memset(&cursor, 0, sizeof cursor);
            cursor.position = position;
            cursorCallback(&cursor);
            if (watcher) watcher(position);
        }
    }
    return answer.error;
}

bool PlanInput::Request(UInt32 code, void* par1, void* par2, void* par3, GSErrCode* result)
{
    *result = NoError;
    auto callback = reinterpret_cast<API_CursorCallback>(par2);
    if (code == APIIo_PointInput || code == APIIo_LineInput || code == APIIo_PolyInput) {
        if (par1 == nullptr) {
            *result = APIERR_BADPARS;
            return true;
        }
        requestCodes.push_back(code);
        const char* prompt = static_cast<const char*>(par1);  // first in every input record
        const std::string shown(prompt, strnlen(prompt, 256));
        journal.Add("HostInterface " + RequestText(code) + " " + shown);
        // A fault names the request and the prompt the user would have read.
        const std::string name = "HostInterface " + RequestText(code) + " \"" + shown + "\"";
        Answer answer;
        if (code == APIIo_PointInput) {
            auto* record = static_cast<API_PointInput*>(par1);
            pointRequests.push_back(*record);
            *result = Run(name, callback, false, answer);
            if (*result == NoError) {
                if (record->filterSet && grid.snapToGrid != 0 && grid.spacingX > 0.0 &&
                    grid.spacingY > 0.0) {
                    answer.point.x = std::round(answer.point.x / grid.spacingX) * grid.spacingX;
                    answer.point.y = std::round(answer.point.y / grid.spacingY) * grid.spacingY;
                }
                record->point = answer.point;
                record->neig = answer.neig;
            }
        } else if (code == APIIo_LineInput) {
            auto* record = static_cast<API_LineInput*>(par1);
            lineRequests.push_back(*record);
            *result = Run(name, callback, false, answer);
            if (*result == NoError) {
                record->endPoint = answer.point;
                record->neig = answer.neig;
            }
        } else {
            polyRequests.push_back(*static_cast<const API_PolyInput*>(par1));
            *result = Run(name, callback, true, answer);
            auto nodeCallback = reinterpret_cast<API_InputNodeCallback>(par3);
            if (*result == NoError && nodeCallback != nullptr)
                for (const API_Coord3D& node : answer.nodes) nodeCallback(&node);
        }
    } else if (code == APIIo_DrawRubberLine) {
        if (par1 == nullptr) {
            *result = APIERR_BADPARS;
            return true;
        }
        rubberLines.push_back(*static_cast<const API_RubberLine*>(par1));
    } else if (code == APIIo_InitSnapFilter) {
        auto* filter = static_cast<API_SnapFilter*>(par1);
        const auto* value = static_cast<const Int16*>(par2);
        if (filter == nullptr || value == nullptr) {
            *result = APIERR_BADPARS;
            return true;
        }
        std::memset(filter, 0, sizeof *filter);
        filter->initialised = true;
        filter->initValue = *value;
        filterInits.push_back(*value);
        journal.Add("HostInterface INFI " + std::to_string(*value));
    } else if (code == APIIo_AddSnapKind) {
        auto* filter = static_cast<API_SnapFilter*>(par1);
        const auto* kind = static_cast<const Int32*>(par2);
        if (filter == nullptr || kind == nullptr || !filter->initialised || filter->kindCount < 0 ||
            filter->kindCount >= API_SnapFilterCapacity) {
            *result = APIERR_BADPARS;
            return true;
        }
        filter->kinds[filter->kindCount++] = *kind;
        filterKinds.push_back(*kind);
        journal.Add("HostInterface SNFI " + std::to_string(*kind));
    } else if (code == APIIo_CancelInput) {
        ++cancels;
        journal.Add("HostInterface INCA");
    } else {
        return false;
    }
    return true;
}

}  // namespace sim
