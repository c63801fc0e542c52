#!/usr/bin/python3
"""Writes the files of one scan or mesh, shaped as other programs write them, into a folder of its own.

    make_scan_files.py <kind> <folder>

Kinds:
  dicom-one      one CT slice, 37 x 29 signed 16-bit, explicit VR little endian ("slice.dcm")
  dicom-one-rle  the same slice in RLE lossless (dcmcrle of dcmtk)
  dicom-one-8bit one MR slice, 31 x 17 unsigned 8-bit, JPEG lossless (gdcmconv)
  dicom-one-large one MR slice, 1024 x 1024 unsigned 8-bit, JPEG lossless: large enough that the open asks first
  dicom-frames   one MR file of 40 frames of 64 x 64 unsigned 16-bit ("frames.dcm")
  dicom-jpegls   a CT series of 5 slices of 37 x 29 in JPEG-LS lossless (dcmcjpls of dcmtk)
  dicom-radial   7 MR slices of 112 x 112, one series, each turned 180/7 degrees further about the vertical axis
  mesh-square    a 10 x 10 mm square of two triangles, ASCII STL ("square.stl")
  mesh-triangle  one triangle of 10 mm sides, ASCII PLY ("triangle.ply")
  mesh-cube      a 20 mm cube of 12 triangles, OBJ ("cube.obj")
  mesh-points    a point cloud of 400 vertices on a 20 mm sphere, ASCII PLY without faces ("points.ply")
  analyze-4d     an ANALYZE header and image pair of 17 x 21 x 3 x 20 signed 16-bit voxels ("series.hdr", "series.img")
  text           a text file only ("notes.txt")
The slices draw a bright square on a dark ground, so that a view showing them is not blank.
"""

import math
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


def write_slice(path, columns, rows, bits, modality, instance=1, position=("0", "0", "0"),
                orientation=("1", "0", "0", "0", "1", "0"), frames=1):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = CTImageStorage if modality == "CT" else MRImageStorage
    meta.MediaStorageSOPInstanceUID = UID_ROOT + ".1." + str(instance)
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
    ds.InstanceNumber = instance
    ds.ImagePositionPatient = list(position)
    ds.ImageOrientationPatient = list(orientation)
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
    if frames > 1:
        ds.NumberOfFrames = frames
        ds.PixelRepresentation = 0
        ds.PixelData = struct.pack("<%dH" % (columns * rows * frames), *(square(columns, rows, 10, 1200) * frames))
    elif bits == 16:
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


def write_radial(folder, count):
    # Each slice is a plane through the vertical axis, turned about it; its centre stays at the origin.
    for i in range(count):
        angle = math.pi * i / count
        row = (math.cos(angle), math.sin(angle), 0.0)
        column = (0.0, 0.0, -1.0)
        half = 112 * 0.39 / 2
        position = (-half * row[0], -half * row[1], half)
        write_slice(os.path.join(folder, "radial%d.dcm" % (i + 1)), 112, 112, 16, "MR", i + 1,
                    ["%.6f" % v for v in position], ["%.6f" % v for v in row + column])


def write_text(path, text):
    with open(path, "w") as out:
        out.write(text)


def write_points(path, count):
    lines = ["ply", "format ascii 1.0", "element vertex %d" % count, "property float x", "property float y",
             "property float z", "element face 0", "property list uchar int vertex_indices", "end_header"]
    for i in range(count):
        # A spiral over the sphere of radius 10 mm.
        z = 1.0 - 2.0 * (i + 0.5) / count
        r = math.sqrt(1.0 - z * z)
        a = i * 2.399963
        lines.append("%f %f %f" % (10 * r * math.cos(a), 10 * r * math.sin(a), 10 * z))
    write_text(path, "\n".join(lines) + "\n")


CUBE_OBJ = ("v 0 0 0\nv 20 0 0\nv 20 20 0\nv 0 20 0\nv 0 0 20\nv 20 0 20\nv 20 20 20\nv 0 20 20\n"
            "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\nf 2 3 7\nf 2 7 6\nf 3 4 8\nf 3 8 7\n"
            "f 4 1 5\nf 4 5 8\n")
SQUARE_STL = ("solid square\n" +
              "".join("facet normal 0 0 1\nouter loop\n" + "".join("vertex %s\n" % v for v in t) +
                      "endloop\nendfacet\n"
                      for t in (("0 0 0", "10 0 0", "10 10 0"), ("0 0 0", "10 10 0", "0 10 0"))) +
              "endsolid square\n")
TRIANGLE_PLY = ("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
                "0 0 0\n10 0 0\n5 8.66 0\n3 0 1 2\n")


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
    elif kind == "dicom-frames":
        write_slice(os.path.join(folder, "frames.dcm"), 64, 64, 16, "MR", frames=40)
    elif kind == "dicom-jpegls":
        for i in range(5):
            explicit = os.path.join(folder, "slice%d.explicit" % (i + 1))
            write_slice(explicit, 37, 29, 16, "CT", i + 1, ("0", "0", str(2 * i)))
            subprocess.run(["dcmcjpls", explicit, os.path.join(folder, "slice%d.dcm" % (i + 1))], check=True)
            os.remove(explicit)
    elif kind == "dicom-radial":
        write_radial(folder, 7)
    elif kind == "mesh-square":
        write_text(os.path.join(folder, "square.stl"), SQUARE_STL)
    elif kind == "mesh-triangle":
        write_text(os.path.join(folder, "triangle.ply"), TRIANGLE_PLY)
    elif kind == "mesh-cube":
        write_text(os.path.join(folder, "cube.obj"), CUBE_OBJ)
    elif kind == "mesh-points":
        write_points(os.path.join(folder, "points.ply"), 400)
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
