#!/usr/bin/env bash
# The one list of Debian packages the build, the tests and the benchmarks need. Installs only what is missing,
# so a second run on a prepared machine returns at once. Packages named as arguments are installed as well.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  # the fuzz targets: clang 16 reads the C++20 library headers of g++ 12 (source_location)
  clang-16 libclang-rt-16-dev
  # streams, images, DICOM pixel data
  zlib1g-dev libdeflate-dev libpng-dev libjpeg62-turbo-dev libgdcm-dev libtiff-dev libopenjp2-7-dev
  # GL over EGL on Mesa
  libgl-dev libegl-dev libgl1-mesa-dri libglew-dev libglu1-mesa-dev
  # Kinect
  libopenni-dev libopenni-sensor-pointclouds0
  # HTTP kit
  libcurl4-openssl-dev libssl-dev openssl python3
  # text in windows
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2
  # display and display tests
  libx11-dev libxext-dev libxtst-dev xvfb xauth x11-apps x11-utils
  # tests and benchmarks, and the outside tools they compare against
  libgtest-dev libgmock-dev libbenchmark-dev zip unzip pigz gzip coreutils
  # the peers of the image benchmarks
  libjpeg-turbo-progs libtiff-tools imagemagick
  # DICOM fixtures: the tests turn their own images into every transfer syntax and decode them independently
  dcmtk libgdcm-tools python3-pydicom
  # the peer of the matrix benchmark
  libeigen3-dev
  # the peers of the mesh building and mesh file benchmarks, and the cross-checks of the mesh file tests
  python3-vtk9
  # NIfTI and ANALYZE fixtures of the volume reader tests, and a peer of the NIfTI load benchmark
  python3-nibabel
  # floating-point TIFF fixtures of the image stack preparation tests
  python3-tifffile
)
# Callers may name more packages (scripts/install-bench-deps.sh does).
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
