// The simulated dialog manager's view of an open dialog: its items as the
// layout made them and the dialog's calls changed them, what was drawn into
// its user items, and the driver through which a test acts in it as a user.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DG.h"
#include "DGDrawing.h"
#include "HostResources.h"

namespace sim {

class UserInterface;

struct Rgba {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
    bool operator==(const Rgba&) const = default;
};

// One drawing operation, with the colours, width and pattern it was drawn in.
struct DrawPrimitive {
    // LibPartPicture: image is the library part's index. Bitmap: a bitmap
    // the add-on drew itself (StretchDIBits on the update's context).
    enum class Kind { FrameRect, FillRect, Line, Arc, Polygon, Picture, LibPartPicture, Bitmap };
    Kind kind = Kind::Line;
    Int32 context = 0;  // DGContext_...
    // Rectangles and pictures: left, top, right, bottom. Lines: from, to.
    // Arcs: the centre in x1, y1.
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float radius = 0, start = 0, sweep = 0;
    std::vector<std::pair<float, float>> points;  // polygons
    Rgba fore;
    Rgba back;
    float lineWidth = 1;
    bool patterned = false;
    std::array<UInt8, 8> pattern{};
    Int32 image = 0;
    Int32 bitmapWidth = 0, bitmapHeight = 0, stretchMode = 0;  // bitmaps
};

// What was drawn into one user item or list cell, in order.
struct DrawLog {
    std::vector<DrawPrimitive> primitives;

    std::vector<DrawPrimitive> Of(DrawPrimitive::Kind kind) const;
    // Host side: one command of a native context.
    void Apply(Int32 context, const DGDrawCommand& command);

    Rgba fore;
    Rgba back;
    float lineWidth = 1;
    float penX = 0, penY = 0;
    bool patterned = false;
    std::array<UInt8, 8> pattern{};
    int stretchMode = 1;  // as a device context
};

struct PopupEntry {
    std::string text;
    bool separator = false;
};

struct DialogRow {
    std::map<Int16, std::string> texts;  // by tab field
    std::map<Int16, Int32> icons;
    DGUserData userData = 0;
    GS_RGBColor color{};  // text colour, black until set
    GS_RGBColor background{65535, 65535, 65535};
    Int16 style = 0;
};

struct DialogItem {
    Int32 kind = 0;
    std::string text;
    bool enabled = true;
    bool visible = true;
    Int16 left = 0, top = 0, width = 0, height = 0;
    // Values: integer edits, check boxes, radios, popups (the selected entry)
    // and user controls in longValue; real, length and angle edits in doubleValue.
    Int32 longValue = 0;
    double doubleValue = 0;
    double minValue = 0;
    double maxValue = 0;
    Int32 maxLength = 0;
    Int32 group = 0;
    Int32 image = 0;
    Int16 page = 0;  // tab controls: the page's dialog id
    // User controls: the picker type registered at Init (-1: none), and the
    // pen sample's colours by colour code and its styles by control.
    Int32 ucType = -1;
    std::array<Rgba, 3> ucColors{};
    std::map<Int32, Int32> ucStyles;
    std::vector<PopupEntry> entries;
    // Lists.
    bool drawEnabled = true;
    Int16 tabFieldCount = 0;
    std::map<Int16, std::pair<Int16, Int16>> tabFields;  // left, right
    std::set<Int16> ownerDrawnTabs;
    Int16 rowHeight = 0;
    std::vector<DialogRow> rows;
    Int16 selected = 0;
    std::map<Int16, Int16> placedItems;  // the editor placed on a tab field
    // The help entry shown as the item's tooltip; 0: none chosen.
    Int16 helpIndex = 0;
};

struct DialogState {
    Int16 id = 0;
    Int16 owner = 0;  // pages: the dialog holding the tab control
    GSResModule module = nullptr;
    DGDialogCallback callback = nullptr;
    DGUserData userData = 0;
    std::string title;
    Int32 width = 0;
    Int32 height = 0;
    Int32 x = 0;
    Int32 y = 0;
    Int16 focus = 0;
    bool closed = false;
    Int16 closedWith = 0;
    std::map<Int16, DialogItem> items;  // 1 to the layout's item count
    // Modeless dialogs (SimPalettes.h): shown or hidden, and enabled as a whole.
    bool modeless = false;
    bool shown = true;
    bool enabled = true;
    Int32 resourceId = 0;
};

// A test's hands in an open dialog (or one of its tab pages). Each action is
// what a user does, with the messages a real dialog manager sends; acting on
// a missing, disabled or hidden item, or after the dialog closed, is a fault
// and sends nothing.
class DialogDriver {
public:
    DialogDriver(UserInterface& ui, DialogState& dialog) : ui(&ui), dialog(&dialog) {}

    // Click; an answer other than 0 closes the dialog with it (Close).
    void Click(Int16 item);
    // Click with modifier keys held (DG_MOD_...), as DGGetMousePosition tells.
    void ClickWith(Int16 item, UInt32 modifiers);
    // Text edits: the text, cut to the item's length. Number edits: the
    // value, held within the limits. Then Change.
    void Type(Int16 item, const std::string& text);
    void Type(Int16 item, const char* text) { Type(item, std::string(text)); }
    void Type(Int16 item, Int32 value);
    void Type(Int16 item, double value);
    // Check boxes: Change when the state changes.
    void Check(Int16 item, bool checked);
    // Radio buttons: the others of the group go off; Change when it was off.
    void Choose(Int16 radio);
    // Popups: a separator cannot be chosen. Change.
    void Select(Int16 popup, Int16 entry);
    // Attribute pickers: Track, then Change.
    void Pick(Int16 control, Int32 value);
    // Lists: Change.
    void SelectRow(Int16 list, Int16 row);
    // A click on a list row at x (the list's pixels): the row is selected
    // first (Change when it was not), then Click with DGListClickData.
    void ClickRow(Int16 list, Int16 row, Int16 x);
    // Resizes the dialog: DG_MSG_GROW.
    void Resize(Int16 hGrow, Int16 vGrow);
    // Asks the dialog to draw a user item, or every owner-drawn cell of a
    // list, and returns what it drew.
    DrawLog Draw(Int16 userItem);
    struct CellDrawing {
        Int16 row;
        Int16 tab;
        DrawLog log;
    };
    std::vector<CellDrawing> DrawList(Int16 list);
    // The page of a tab control.
    DialogDriver Page(Int16 tabItem);

    // What the user sees.
    const DialogState& State() const { return *dialog; }
    const DialogItem& Item(Int16 item) const;
    const std::string& Text(Int16 item) const { return Item(item).text; }
    Int32 Value(Int16 item) const { return Item(item).longValue; }
    double Real(Int16 item) const { return Item(item).doubleValue; }
    bool Enabled(Int16 item) const { return Item(item).enabled; }
    bool Visible(Int16 item) const { return Item(item).visible; }
    bool Closed() const { return dialog->closed; }

private:
    DialogItem* Usable(Int16 item, const char* action, Int32 kind = 0);
    std::string Name(Int16 item) const;

    UserInterface* ui;
    DialogState* dialog;
};

// Whether the kind holds a number edited as a real (real, length, angle edits).
bool IsRealEdit(Int32 kind);

// The item when it is of the kind and visible in a dialog still open; else null.
const DialogItem* VisibleItem(const DialogState& dialog, Int16 item, Int32 kind);

}  // namespace sim
