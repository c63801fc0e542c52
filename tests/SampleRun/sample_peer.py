#!/usr/bin/python3
"""Reads a DICOM series folder with pydicom, apart from our own reader, and prints what the tests compare.

    sample_peer.py <folder> [<iso value>]

Lines: "size <columns> <rows> <slices>", "spacing <x> <y> <z>", "range <min> <max>" and "sum <voxel sum>", the
values after the modality rescale; with an iso value also "triangles <count>" of VTK's marching cubes at that
value on the same voxels. Files that are not DICOM are passed over. Only uncompressed pixel data is read.
"""

import array
import os
import sys
import tempfile

import pydicom


def read_series(folder):
    slices = []
    for name in sorted(os.listdir(folder)):
        try:
            ds = pydicom.dcmread(os.path.join(folder, name))
        except pydicom.errors.InvalidDicomError:
            continue
        slices.append(ds)
    slices.sort(key=lambda ds: float(ds.ImagePositionPatient[2]))
    return slices


def rescaled(ds):
    samples = array.array("h" if int(ds.PixelRepresentation) == 1 else "H", ds.PixelData)
    if sys.byteorder != "little":
        samples.byteswap()
    slope = float(ds.get("RescaleSlope", 1))
    intercept = float(ds.get("RescaleIntercept", 0))
    return array.array("h", (int(round(v * slope + intercept)) for v in samples))


def main():
    folder = sys.argv[1]
    slices = read_series(folder)
    first = slices[0]
    columns, rows = int(first.Columns), int(first.Rows)
    z = [float(ds.ImagePositionPatient[2]) for ds in slices]
    dz = (z[-1] - z[0]) / (len(z) - 1) if len(z) > 1 else float(first.SliceThickness)
    print("size %d %d %d" % (columns, rows, len(slices)))
    print("spacing %.6f %.6f %.6f" % (float(first.PixelSpacing[1]), float(first.PixelSpacing[0]), dz))
    volume = array.array("h")
    for ds in slices:
        volume.extend(rescaled(ds))
    print("range %d %d" % (min(volume), max(volume)))
    print("sum %d" % sum(volume))
    if len(sys.argv) > 2:
        print("triangles %d" % vtk_triangles(volume, columns, rows, len(slices), float(sys.argv[2])))


def vtk_triangles(volume, columns, rows, slices, iso):
    from vtkmodules.vtkFiltersCore import vtkMarchingCubes
    from vtkmodules.vtkIOImage import vtkImageReader2

    with tempfile.NamedTemporaryFile(suffix=".raw") as raw:
        if sys.byteorder != "little":
            volume.byteswap()
        raw.write(volume.tobytes())
        raw.flush()
        reader = vtkImageReader2()
        reader.SetFileName(raw.name)
        reader.SetFileDimensionality(3)
        reader.SetDataExtent(0, columns - 1, 0, rows - 1, 0, slices - 1)
        reader.SetDataScalarTypeToShort()
        reader.SetDataByteOrderToLittleEndian()
        cubes = vtkMarchingCubes()
        cubes.SetInputConnection(reader.GetOutputPort())
        cubes.SetValue(0, iso)
        cubes.ComputeNormalsOff()
        cubes.ComputeGradientsOff()
        cubes.ComputeScalarsOff()
        cubes.Update()
        return cubes.GetOutput().GetNumberOfPolys()


if __name__ == "__main__":
    main()
