#!/usr/bin/python3
"""Writes one specimen, shaped as other programs write their files, into a folder of its own.

    make_specimen.py <kind> <folder>

Kinds:
  dicom-one      one CT slice, 37 x 29 signed 16-bit, explicit VR little endian ("slice.dcm")
  dicom-one-rle  the same slice in RLE lossless (dcmcrle of dcmtk)
  dicom-one-8bit one MR slice, 31 x 17 unsigned 8-bit, JPEG lossless (gdcmconv)
  analyze-4d     an ANALYZE header and image pair of 17 x 21 x 3 x 20 signed 16-bit voxels ("series.hdr", "series.img")
  text           a text file only ("notes.txt")
The slices draw a bright square on a dark ground, so that a view showing them is not blank.
"""

import os
import struct
import subprocess
import sys

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import CTImageStorage, ExplicitVRLittleEndian, MRImageStorage

# Identifiers of our own, under the root for identifiers made from a UUID.
UID_ROOT = "2.25.187402398520419176021713592837455561234"


def square(columns, rows, low, high):
    values = []
    for y in range(rows):
        for x in range(columns):
            inside = columns // 4 <= x < 3 * columns // 4 and rows // 4 <= y < 3 * rows // 4
            values.append(high if inside else low)
    return values


def write_slice(path, columns, rows, bits, modality):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = CTImageStorage if modality == "CT" else MRImageStorage
    meta.MediaStorageSOPInstanceUID = UID_ROOT + ".1.1"
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    meta.ImplementationClassUID = UID_ROOT + ".9"
    ds = Dataset()
    ds.file_meta = meta
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyDate = ds.SeriesDate = "20260101"
    ds.StudyTime = ds.SeriesTime = "120000"
    ds.Modality = modality
    ds.StudyDescription = "One slice"
    ds.SeriesDescription = "One slice"
    ds.PatientName = "One^Slice"
    ds.PatientID = "ONE-SLICE"
    ds.StudyInstanceUID = UID_ROOT + ".2"
    ds.SeriesInstanceUID = UID_ROOT + ".3"
    ds.StudyID = "1"
    ds.SeriesNumber = 1
    ds.InstanceNumber = 1
    ds.ImagePositionPatient = ["0", "0", "0"]
    ds.ImageOrientationPatient = ["1", "0", "0", "0", "1", "0"]
    ds.SliceThickness = "2"
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows = rows
    ds.Columns = columns
    ds.PixelSpacing = ["0.8", "0.8"]
    ds.BitsAllocated = bits
    ds.BitsStored = bits
    ds.HighBit = bits - 1
    ds.PixelRepresentation = 1 if bits == 16 else 0
    if bits == 16:
        ds.PixelData = struct.pack("<%dh" % (columns * rows), *square(columns, rows, -1000, 1200))
    else:
        ds.PixelData = bytes(square(columns, rows, 10, 240)) + (b"\0" if columns * rows % 2 else b"")
    ds.save_as(path, write_like_original=False)


def write_analyze_4d(folder):
    header = bytearray(348)
    struct.pack_into("<i", header, 0, 348)
    struct.pack_into("<8h", header, 40, 4, 17, 21, 3, 20, 1, 1, 1)
    struct.pack_into("<hh", header, 70, 4, 16)
    struct.pack_into("<4f", header, 76, 1.0, 1.5, 1.5, 3.0)
    with open(os.path.join(folder, "series.hdr"), "wb") as out:
        out.write(header)
    with open(os.path.join(folder, "series.img"), "wb") as out:
        out.write(struct.pack("<%dh" % (17 * 21 * 3 * 20), *([100] * (17 * 21 * 3 * 20))))


def main():
    kind, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "slice.dcm")
    if kind == "dicom-one":
        write_slice(path, 37, 29, 16, "CT")
    elif kind == "dicom-one-rle":
        write_slice(path + ".explicit", 37, 29, 16, "CT")
        subprocess.run(["dcmcrle", path + ".explicit", path], check=True)
        os.remove(path + ".explicit")
    elif kind == "dicom-one-8bit":
        write_slice(path + ".explicit", 31, 17, 8, "MR")
        subprocess.run(["gdcmconv", "--jpeg", path + ".explicit", path], check=True)
        os.remove(path + ".explicit")
    elif kind == "dicom-one-large":
        # Longer than the surface cutoff: the open asks whether to extract at full size.
        write_slice(path + ".explicit", 1024, 1024, 8, "MR")
        subprocess.run(["gdcmconv", "--jpeg", path + ".explicit", path], check=True)
        os.remove(path + ".explicit")
    elif kind == "analyze-4d":
        write_analyze_4d(folder)
    elif kind == "text":
        with open(os.path.join(folder, "notes.txt"), "w") as out:
            out.write("nothing to open\n")
    else:
        sys.exit("unknown kind " + kind)


if __name__ == "__main__":
    main()
