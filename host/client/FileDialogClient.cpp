// The add-on's side of the host's file dialogs and file-type manager.

#include "GSArray.h"
#include "HostInterfaceTable.h"

// Sends file-type registration and file dialogs to the host's interface sub-table. The table is
// looked up anew on each call, and a missing table, sub-table or function entry ends in 0 or false
// instead of a call through null.
UInt32 FTMRegisterFileType(const GS::UniString& managerName, const GS::UniString& typeName,
                           const GS::UniString& extension, UInt32 creator, UInt32 fileType,
                           Int32 iconId)
{
    const HostServiceTable* table = HostTableOrNull();
    const HostInterfaceTable* ui = table != nullptr ? table->ui : nullptr;
    if (ui == nullptr || ui->registerFileType == nullptr) return 0;
    return ui->registerFileType(managerName, typeName, extension, creator, fileType, iconId);
}

bool DGRunFileDialog(const DGFileDialogRequest& request, GS::Array<IO::Location>* files,
                     Int32* filter)
{
    const HostServiceTable* table = HostTableOrNull();
    const HostInterfaceTable* ui = table != nullptr ? table->ui : nullptr;
    GS::Array<GS::UniString> paths;
    Int32 chosenFilter = 0;
    // Paths and filter land in locals first, so a dialog that returns false leaves the caller's
    // outputs untouched.
    if (ui == nullptr || ui->fileDialog == nullptr || files == nullptr ||
        !ui->fileDialog(request, &paths, &chosenFilter))
        return false;
    files->Clear();
    for (const GS::UniString& path : paths) files->Push(IO::Location(path));
    // The filter is optional; callers that pass null still get the files.
    if (filter != nullptr) *filter = chosenFilter;
    return true;
}
