#include "AddonEntry.h"

Int32 IdentifyAddon(API_EnvirParams* envir)
{
    if (envir == nullptr || envir->requestKind != APIAddon_Identify) return 0;
    envir->addOnInfo.name = "Lomvandor 3.1 (ACxxx)";
    envir->addOnInfo.description = "Lomvandor";
    return APIAddon_Normal;
}

GSErrCode RegisterAddonMenu()
{
    return NoError;
}

GSErrCode InitializeAddon()
{
    return NoError;
}

GSErrCode ReleaseAddon()
{
    return NoError;
}
