#!/usr/bin/python3
"""Makes the sample specimen: a CT-like series of our own, drawn from formulas.

    make-sample-series.py <folder>

writes <folder>/ct/ (explicit VR little endian) and <folder>/ct-rle/ (the same slices in RLE lossless, encoded
by dcmcrle of dcmtk). The specimen is a skull-like bony shell with two eye holes and an opening at its base,
filled with soft tissue that holds two darker ventricles and a denser core, in air. The slices are 128 x 128
signed 16-bit samples at 0.75 mm, 96 of them 1 mm apart; stored value s stands for 2 s - 24 Hounsfield units.
Everything is deterministic: the same script gives the same bytes.
"""

import array
import concurrent.futures
import math
import os
import shutil
import subprocess
import sys

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

COLUMNS = 128
ROWS = 128
SLICES = 96
PIXEL_SPACING = 0.75
SLICE_SPACING = 1.0
RESCALE_SLOPE = 2
RESCALE_INTERCEPT = -24

AIR = -1000.0
SOFT = 40.0
BONE = 1200.0
VENTRICLE = 8.0
CORE = 75.0

# Semi-axes of the outer surface of the shell and its thickness, in mm.
OUTER = (40.0, 34.0, 42.0)
SHELL = 4.5
INNER = tuple(a - SHELL for a in OUTER)
# Holes through the shell: centre and radius in mm (the eyes at the front, -y, and the opening at the base).
HOLES = [((-14.0, -31.0, 8.0), 7.5), ((14.0, -31.0, 8.0), 7.5), ((0.0, 4.0, -42.0), 12.0)]
# Ellipsoids inside: centre, semi-axes, value.
BLOBS = [((-9.0, 6.0, 6.0), (5.0, 11.0, 7.0), VENTRICLE), ((9.0, 6.0, 6.0), (5.0, 11.0, 7.0), VENTRICLE),
         ((0.0, -6.0, -14.0), (9.0, 8.0, 7.0), CORE)]
# Half the width of every boundary, in mm: the values blend across it as a scanner's would.
EDGE = 0.8

# Deterministic UIDs under the UUID-derived root 2.25.
UID_ROOT = "2.25.27182818284590452353602874713526624977"
STUDY_UID = UID_ROOT + ".1"
SERIES_UID = UID_ROOT + ".2"
FRAME_UID = UID_ROOT + ".3"
CT_IMAGE_STORAGE = "1.2.840.10008.5.1.4.1.1.2"


def smooth_inside(distance):
    """1 well inside a boundary (negative distance), 0 well outside, a smooth ramp across it."""
    t = min(1.0, max(0.0, (EDGE - distance) / (2.0 * EDGE)))
    return t * t * (3.0 - 2.0 * t)


def ellipsoid_distance(p, centre, axes):
    """An estimate of the signed distance in mm to an ellipsoid's surface (negative inside)."""
    q = [(p[i] - centre[i]) / axes[i] for i in range(3)]
    k0 = math.sqrt(sum(v * v for v in q))
    k1 = math.sqrt(sum((q[i] / axes[i]) ** 2 for i in range(3)))
    if k1 < 1e-12:
        return -min(axes)
    return k0 * (k0 - 1.0) / k1


def hounsfield(p):
    outer = smooth_inside(ellipsoid_distance(p, (0.0, 0.0, 0.0), OUTER))
    if outer == 0.0:
        return AIR
    inner = smooth_inside(ellipsoid_distance(p, (0.0, 0.0, 0.0), INNER))
    value = AIR
    if inner > 0.0:
        tissue = SOFT
        for centre, axes, blob in BLOBS:
            tissue += (blob - SOFT) * smooth_inside(ellipsoid_distance(p, centre, axes))
        value += (tissue - AIR) * inner
    if outer > inner:
        hole = max(smooth_inside(math.dist(p, centre) - radius) for centre, radius in HOLES)
        value += (BONE - AIR) * (outer - inner) * (1.0 - hole)
    return value


def slice_position(k):
    x0 = -(COLUMNS - 1) * PIXEL_SPACING / 2.0
    y0 = -(ROWS - 1) * PIXEL_SPACING / 2.0
    z = (k - (SLICES - 1) / 2.0) * SLICE_SPACING
    return x0, y0, z


def slice_samples(k):
    x0, y0, z = slice_position(k)
    samples = array.array("h", bytes(2 * COLUMNS * ROWS))
    # The specimen is mirror-symmetric in x: each value serves a column and its mirror.
    for row in range(ROWS):
        y = y0 + row * PIXEL_SPACING
        for column in range(COLUMNS // 2, COLUMNS):
            hu = hounsfield((x0 + column * PIXEL_SPACING, y, z))
            stored = int(math.floor((hu - RESCALE_INTERCEPT) / RESCALE_SLOPE + 0.5))
            samples[row * COLUMNS + column] = stored
            samples[row * COLUMNS + COLUMNS - 1 - column] = stored
    if sys.byteorder != "little":
        samples.byteswap()
    return samples.tobytes()


def number(value):
    """A decimal string without a needless fraction."""
    return ("%.6f" % value).rstrip("0").rstrip(".")


def write_slice(folder, k):
    instance = "%s.4.%d" % (UID_ROOT, k + 1)
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = CT_IMAGE_STORAGE
    meta.MediaStorageSOPInstanceUID = instance
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    meta.ImplementationClassUID = UID_ROOT + ".9"

    ds = Dataset()
    ds.file_meta = meta
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = CT_IMAGE_STORAGE
    ds.SOPInstanceUID = instance
    ds.StudyDate = "20260101"
    ds.SeriesDate = "20260101"
    ds.StudyTime = "120000"
    ds.SeriesTime = "120000"
    ds.Modality = "CT"
    ds.Manufacturer = "Lumivane sample generator"
    ds.StudyDescription = "Lumivane sample"
    ds.SeriesDescription = "Sample specimen"
    ds.PatientName = "Sample^Specimen"
    ds.PatientID = "LUMIVANE-SAMPLE"
    ds.PatientBirthDate = ""
    ds.PatientSex = "O"
    ds.BodyPartExamined = "HEAD"
    ds.SliceThickness = number(SLICE_SPACING)
    ds.StudyInstanceUID = STUDY_UID
    ds.SeriesInstanceUID = SERIES_UID
    ds.FrameOfReferenceUID = FRAME_UID
    ds.StudyID = "1"
    ds.SeriesNumber = 1
    ds.InstanceNumber = k + 1
    position = slice_position(k)
    ds.ImagePositionPatient = [number(v) for v in position]
    ds.ImageOrientationPatient = ["1", "0", "0", "0", "1", "0"]
    ds.SliceLocation = number(position[2])
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows = ROWS
    ds.Columns = COLUMNS
    ds.PixelSpacing = [number(PIXEL_SPACING), number(PIXEL_SPACING)]
    ds.BitsAllocated = 16
    ds.BitsStored = 16
    ds.HighBit = 15
    ds.PixelRepresentation = 1
    ds.WindowCenter = "300"
    ds.WindowWidth = "2000"
    ds.RescaleIntercept = str(RESCALE_INTERCEPT)
    ds.RescaleSlope = str(RESCALE_SLOPE)
    ds.RescaleType = "HU"
    ds.PixelData = slice_samples(k)
    name = os.path.join(folder, "slice%03d.dcm" % (k + 1))
    ds.save_as(name, write_like_original=False)
    return name


def encode_rle(source, target):
    subprocess.run(["dcmcrle", source, target], check=True)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-sample-series.py <folder>")
    root = sys.argv[1]
    plain = os.path.join(root, "ct")
    rle = os.path.join(root, "ct-rle")
    for folder in (plain, rle):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
    with concurrent.futures.ProcessPoolExecutor(max_workers=4) as pool:
        names = list(pool.map(write_slice, [plain] * SLICES, range(SLICES)))
        targets = [os.path.join(rle, os.path.basename(n)) for n in names]
        list(pool.map(encode_rle, names, targets))
    print("sample series: %d slices of %d x %d in %s and %s" % (SLICES, COLUMNS, ROWS, plain, rle))


if __name__ == "__main__":
    main()
