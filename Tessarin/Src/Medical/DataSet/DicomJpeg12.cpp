// The DICOM JPEG decoder for sample precisions 9 to 12 bits, over the 12-bit libjpeg build.
#include "Medical/DataSet/DicomPixelCodecs.h"

#include <cstddef>
#include <cstdio>

extern "C" {
#include <gdcm-3.0/gdcmjpeg/12/jpeglib.h>
}

#define DICOM_JPEG_ENTRY DecodeJpeg12
#define DICOM_JPEG_ENTRY_INTO DecodeJpeg12Into
#include "DicomJpegDecoder.inc"
