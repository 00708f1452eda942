// The simulated user's point, line and polygon input in the plan, answered
// from a queue that a test fills beforehand. Each answer may first move the
// cursor over a list of positions, which go to the request's cursor
// callback. Every request record is kept as it arrived; rubber lines, snap
// filter set-ups and input cancels are recorded. A request with no answer
// queued, and an answer never asked for, are faults; the test fixture fails
// on them.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "APIInput.h"

namespace sim {

class Journal;

class PlanInput {
public:
    explicit PlanInput(Journal& journal) : journal(journal) {}

    // A click at point, on what neig names (no hit when left out).
    void QueuePoint(const API_Coord3D& point, std::vector<API_Coord3D> cursor = {},
                    const API_Neig& neig = {});
    // The user cancels (APIERR_CANCEL) after moving the cursor.
    void QueueCancel(std::vector<API_Coord3D> cursor = {});
    // The host refuses the input with that code.
    void QueueError(GSErrCode code);
    // A polygon: each node goes to the node callback, after the cursor moved.
    void QueuePolygon(std::vector<API_Coord3D> nodes, std::vector<API_Coord3D> cursor = {});

    // The request records as they arrived, per kind, and the request codes
    // ('IPOI', 'ILIN', 'IPOL') in order.
    const std::vector<API_PointInput>& PointRequests() const { return pointRequests; }
    const std::vector<API_LineInput>& LineRequests() const { return lineRequests; }
    const std::vector<API_PolyInput>& PolyRequests() const { return polyRequests; }
    const std::vector<UInt32>& RequestCodes() const { return requestCodes; }
    const std::vector<API_RubberLine>& RubberLines() const { return rubberLines; }
    // Snap filter set-ups ('INFI' values) and added kinds ('SNFI'), in order.
    const std::vector<Int16>& FilterInits() const { return filterInits; }
    const std::vector<Int32>& FilterKinds() const { return filterKinds; }
    Int32 Cancels() const { return cancels; }
    // The plan's grid; with its snap on, a point input that set up a snap
    // filter lands on the grid node nearest the click.
    void SetGrid(const API_GridType& settings) { grid = settings; }
    const API_GridType& Grid() const { return grid; }

    std::vector<std::string> Faults() const;
    // Called after each cursor move an answer makes, once the add-on's
    // callback saw it: what the user reads while moving the mouse.
    void WatchCursor(std::function<void(const API_Coord3D&)> watch) { watcher = std::move(watch); }

    // Host side: the input requests of HostInterface; false for any other code.
    bool Request(UInt32 code, void* par1, void* par2, void* par3, GSErrCode* result);

private:
    struct Answer {
        enum class Kind { Point, Cancel, Error, Polygon };
        Kind kind = Kind::Point;
        API_Coord3D point{};
        API_Neig neig{};
        GSErrCode error = NoError;
        std::vector<API_Coord3D> nodes;
        std::vector<API_Coord3D> cursor;
    };
    // An answer as the scenario line that queued it reads.
    static std::string Described(const Answer& answer);

    // Takes the next answer and moves the cursor; the answer's code, or a
    // fault and a cancel when no fitting answer waits.
    GSErrCode Run(const std::string& name, API_CursorCallback cursorCallback, bool polygon,
                  Answer& answer);

    Journal& journal;
    std::deque<Answer> answers;
    std::vector<API_PointInput> pointRequests;
    std::vector<API_LineInput> lineRequests;
    std::vector<API_PolyInput> polyRequests;
    std::vector<UInt32> requestCodes;
    std::vector<API_RubberLine> rubberLines;
    std::vector<Int16> filterInits;
    std::vector<Int32> filterKinds;
    std::vector<std::string> faults;
    Int32 cancels = 0;
    API_GridType grid{1.0, 1.0, 0, {}};
    std::function<void(const API_Coord3D&)> watcher;
};

}  // namespace sim
