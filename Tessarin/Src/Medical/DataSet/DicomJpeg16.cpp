// The DICOM JPEG decoder for sample precisions 13 to 16 bits, over the 16-bit libjpeg build.
#include "Medical/DataSet/DicomPixelCodecs.h"

#include <cstddef>
#include <cstdio>

extern "C" {
#include <gdcm-3.0/gdcmjpeg/16/jpeglib.h>
}

#define DICOM_JPEG_ENTRY DecodeJpeg16
#define DICOM_JPEG_ENTRY_INTO DecodeJpeg16Into
#include "DicomJpegDecoder.inc"
