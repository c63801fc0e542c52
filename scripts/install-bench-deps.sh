#!/usr/bin/env bash
# The peers that benchmarks link as C++ libraries, on top of the one list; `make bench` runs this, CI does not.
# A benchmark target that needs one of them is built only when it is found.
set -euo pipefail
bench_packages=(
  # bench/DicomDecodeBench: DCMTK's C++ decoding beside GDCM's (libgdcm-dev is a build dependency already)
  libdcmtk-dev
  # bench/SpatialBench: nanoflann's KD-tree, Embree 3's ray queries, CGAL's AABB tree
  libnanoflann-dev libembree-dev libcgal-dev
  # bench/MipMapBench: libvips
  libvips-dev
  # the peer of the 3-D mip-map benchmark; with scikit-image, the peers of bench/RondelBench's region growing
  libinsighttoolkit5-dev python3-skimage
  # bench/ProductStartBench: the VTK pipeline of a VTK-based viewer (GDCM series read, sort by position)
  python3-vtk9 python3-vtkgdcm python3-gdcm xvfb
  # bench/MeshFilesBench: Open3D's PLY reader
  python3-open3d
  # bench/HttpTransferBench and bench/SharingUploadBench: the curl command line
  curl
  # bench/KinectRecordingBench: numpy's copy and clip of the same frames; bench/ScanMeshBench: PCL's organized mesher
  python3-numpy libpcl-dev
  # bench/FusionExportBench: scipy's map_coordinates
  python3-scipy
  # bench/ControlBench and bench/DialogBench: GTK 3's list store, windows and grids
  libgtk-3-dev
)
exec "$(dirname "$0")/install-deps.sh" "${bench_packages[@]}"
