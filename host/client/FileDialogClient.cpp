// The add-on's side of the host's open-file dialog.

#include "HostInterfaceTable.h"

bool DGGetOpenFile(IO::Location* file, const GS::UniString& filterName,
                   const GS::UniString& extension, UInt32 fileType, const GS::UniString& title)
{
    const HostServiceTable* table = HostTableOrNull();
    const HostInterfaceTable* ui = table != nullptr ? table->ui : nullptr;
    GS::UniString path;
    if (ui == nullptr || ui->openFileDialog == nullptr || file == nullptr ||
        !ui->openFileDialog(title, filterName, extension, fileType, &path))
        return false;
    *file = IO::Location(path);
    return true;
}
