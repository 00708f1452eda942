/*
 * Checks typed names and edits the endings of path texts, without touching the disk.
 * ApplyTypeExtension decides whether the extension already fits and leaves the replacing to
 * ReplaceFileExtension.
 */
#include "foundation/FilePaths.h"

namespace {

bool IsDeviceName(const TQ_String& name)
{
    // The device is meant whatever extension follows it.
    const Int32 dot = name.FindChar('.');
    // Cut at the first dot, not the last: "nul.tar.gz" gives "nul" and is caught, where the last
    // dot would leave "nul.tar".
    TQ_String stem = dot < 0 ? name : name.Mid(0, UInt32(dot));
    stem = stem.Trim(false, true, false);
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices)
        if (stem.EqualsTextNoCase(device)) return true;
    if (stem.Length() != 4) return false;
    const GSUniChar digit = stem.GetChar(3);
    return digit >= u'1' && digit <= u'9' &&
           (stem.Mid(0, 3).EqualsTextNoCase("COM") || stem.Mid(0, 3).EqualsTextNoCase("LPT"));
}

}  // namespace

bool IsSafeLibraryPartName(const TQ_String& name)
{
    if (name.IsNull() || name.Length() == 0) return false;
    // Stays true for names such as ".." or ". .", which the loop lets through; one other character
    // clears it.
    bool onlyDotsAndBlanks = true;
    for (UInt32 i = 0; i < name.Length(); ++i) {
        const GSUniChar unit = name.GetChar(i);
        if (unit < 32 || unit == 127) return false;
        switch (unit) {
            case u'\\':
            case u'/':
            case u':':
            case u'*':
            case u'?':
            case u'"':
            case u'<':
            case u'>':
            case u'|':
                return false;
            case u'.':
            case u' ':
                break;
            default:
                onlyDotsAndBlanks = false;
        }
    }
    return !onlyDotsAndBlanks && !IsDeviceName(name);
}

void StripTrailingBackslash(TQ_String& out, const TQ_String& in)
{
    if (in.IsNull() || in.Length() == 0) {
        out.AssignAnsi("");
        return;
    }
    if (in.GetChar(in.Length() - 1) == u'\\')
        out = in.Mid(0, in.Length() - 1);
    else
        out = in;
}

void ReplaceFileExtension(TQ_String& path, const TQ_String& extension)
{
    if (path.IsNull() || path.Length() == 0) return;
    const Int32 dot = path.FindLastChar('.');
    // A dot before the last backslash belongs to a folder: in "C:\v1.2\plan" the dot is at 5 and
    // the backslash at 7, so nothing is cut and "txt" gives "C:\v1.2\plan.txt".
    if (dot >= 0 && dot > path.FindLastChar('\\')) path = path.Mid(0, UInt32(dot));
    path.AppendAnsi(".");
    path.Append(extension);
}

void ApplyTypeExtension(TQ_String& path, const TQ_String& extension)
{
    if (path.IsNull() || path.Length() == 0) return;
    const Int32 dot = path.FindLastChar('.');
    // A dot at the very end counts as no extension: "plan." goes on to the replacing, which cuts
    // the dot and gives "plan.txt".
    const bool hasExtension =
        dot >= 0 && dot > path.FindLastChar('\\') && UInt32(dot) + 1 < path.Length();
    if (hasExtension && path.MidToEnd(UInt32(dot) + 1).CompareNoCase(extension) == 0) return;
    ReplaceFileExtension(path, extension);
}
