// Pictures as the host stores them, and its conversions between picture
// formats, requested through HostUtility.
#pragma once

#include "APIParams.h"
#include "GSRoot.h"
#include "GSString.h"

// Storage formats of a host picture.
constexpr Int32 APIPictForm_Default = 0;  // not known
constexpr Int32 APIPictForm_Bitmap = 1;   // a Windows bitmap file
constexpr Int32 APIPictForm_GIF = 2;
constexpr Int32 APIPictForm_TIFF = 3;
constexpr Int32 APIPictForm_JPEG = 4;
constexpr Int32 APIPictForm_PICT = 5;

// A picture: its storage format and its bytes.
struct API_PictureHandle {
    Int32 storageFormat;
    GSHandle pictHdl;
};

// Converts a picture (par1: const API_PictureHandle*) into the storage
// format set in par2 (API_PictureHandle*), whose handle becomes a new one
// that the caller frees.
constexpr UInt32 APIAny_ConvertPictureID = HostRequestCode("CPIC");

// Picture bytes of a MIME type.
struct API_MimePicture {
    GS::UniString mimeType;
    GSHandle pictHdl;
};

// Converts picture bytes (par1: const API_MimePicture*) into the MIME type
// set in par2 (API_MimePicture*), whose handle becomes a new one that the
// caller frees.
constexpr UInt32 APIAny_ConvertMimePictureID = HostRequestCode("CMPI");
