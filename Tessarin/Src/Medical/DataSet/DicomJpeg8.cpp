// The DICOM JPEG decoder for sample precisions up to 8 bits, over the 8-bit libjpeg build.
#include "Medical/DataSet/DicomPixelCodecs.h"

#include <cstddef>
#include <cstdio>

extern "C" {
#include <gdcm-3.0/gdcmjpeg/8/jpeglib.h>
}

#define DICOM_JPEG_ENTRY DecodeJpeg8
#define DICOM_JPEG_ENTRY_INTO DecodeJpeg8Into
#include "DicomJpegDecoder.inc"
