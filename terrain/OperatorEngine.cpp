#include "terrain/OperatorEngine.h"

#include <cmath>
#include <cstring>

static_assert(sizeof(API_EditPars) <= sizeof(PendingElementEvents::editRecord));
static_assert(sizeof(EditTransform) <= sizeof(PendingElementEvents::transformRecord));

void ComputeEditTransform(PendingElementEvents& pending)
{
    API_EditPars edit;
    std::memset(&edit, 0, sizeof edit);
    // A failed read leaves a cleared edit, which gives the generic transform.
    if (HostGetEditTransform(&edit) != NoError) std::memset(&edit, 0, sizeof edit);
    std::memset(pending.editRecord, 0, sizeof pending.editRecord);
    std::memcpy(pending.editRecord, &edit, sizeof edit);

    EditTransform transform;
    std::memset(&transform, 0, sizeof transform);
    transform.flag = 1;
    transform.operation = kTransformGeneric;
    const API_Coord o = edit.origin;
    switch (edit.operation) {
        case APIEdit_Drag:
        case APIEdit_Rotate:
        case APIEdit_Mirror:
        case APIEdit_Elevate:
        case APIEdit_VerticalStretch:
        case APIEdit_Stretch:
        case APIEdit_Resize:
            transform.operation = edit.operation;
            break;
        default:
            break;
    }
    switch (edit.operation) {
        case APIEdit_Drag:
            transform.end = {edit.offset.x, edit.offset.y, edit.offsetZ};
            break;
        case APIEdit_Rotate:
            transform.origin = o;
            transform.begin = {o.x + 1.0, o.y, 0.0};
            transform.end = {o.x + std::cos(edit.angle), o.y + std::sin(edit.angle), 0.0};
            break;
        case APIEdit_Mirror:
            transform.begin = {o.x, o.y, 0.0};
            transform.end = {o.x + edit.axis.x, o.y + edit.axis.y, 0.0};
            break;
        case APIEdit_Elevate:
        case APIEdit_VerticalStretch:
            transform.end.z = edit.offsetZ;
            break;
        case APIEdit_Stretch:
            transform.begin = {o.x, o.y, 0.0};
            transform.end = {o.x + edit.offset.x, o.y + edit.offset.y, 0.0};
            break;
        case APIEdit_Resize:
            transform.begin = {o.x, o.y, 0.0};
            transform.end = {o.x + 1.0, o.y, 0.0};
            transform.secondEnd = {o.x + edit.ratio, o.y, 0.0};
            break;
        default:
            break;
    }
    std::memset(pending.transformRecord, 0, sizeof pending.transformRecord);
    std::memcpy(pending.transformRecord, &transform, sizeof transform);
}

void ResetPendingElementEvents(PendingElementEvents& pending)
{
    pending.lastEventCode = -5;
    pending.engineWord = 0;
    pending.elementHeads.Clear();
    pending.previousElements.Clear();
    std::memset(pending.editRecord, 0, sizeof pending.editRecord);
    std::memset(pending.transformRecord, 0, sizeof pending.transformRecord);
}

API_EditPars PendingEdit(const PendingElementEvents& pending)
{
    API_EditPars edit;
    std::memcpy(&edit, pending.editRecord, sizeof edit);
    return edit;
}

EditTransform PendingTransform(const PendingElementEvents& pending)
{
    EditTransform transform;
    std::memcpy(&transform, pending.transformRecord, sizeof transform);
    return transform;
}
