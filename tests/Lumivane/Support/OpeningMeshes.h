#pragma once

// The meshes with openings that the curve and patch tests lay landmarks on, made by python3-vtk9 in the folder the
// script runs in: cylinder.stl (open at both ends), torus.stl, holes.stl (a sphere with three round holes) and
// slot.stl (a plate with a slot).
namespace OpeningMeshes {

// As a user's tool would write them: triangulated, binary STL.
inline constexpr const char* kOpeningMeshesScript = R"(
from vtkmodules.vtkCommonDataModel import vtkBox, vtkImplicitBoolean, vtkSphere
from vtkmodules.vtkCommonComputationalGeometry import vtkParametricTorus
from vtkmodules.vtkFiltersCore import vtkClipPolyData, vtkTriangleFilter
from vtkmodules.vtkFiltersModeling import vtkLinearSubdivisionFilter
from vtkmodules.vtkFiltersSources import vtkCylinderSource, vtkParametricFunctionSource, vtkPlaneSource, vtkSphereSource
from vtkmodules.vtkIOGeometry import vtkSTLWriter

def save(name, source, subdivide=0, clip=None):
    data = source
    if clip is not None:
        clipper = vtkClipPolyData()
        clipper.SetInputConnection(data.GetOutputPort())
        clipper.SetClipFunction(clip)
        data = clipper
    triangles = vtkTriangleFilter()
    triangles.SetInputConnection(data.GetOutputPort())
    data = triangles
    if subdivide:
        finer = vtkLinearSubdivisionFilter()
        finer.SetNumberOfSubdivisions(subdivide)
        finer.SetInputConnection(data.GetOutputPort())
        data = finer
    writer = vtkSTLWriter()
    writer.SetFileTypeToBinary()
    writer.SetInputConnection(data.GetOutputPort())
    writer.SetFileName(name)
    writer.Write()

cylinder = vtkCylinderSource()
cylinder.SetRadius(10)
cylinder.SetHeight(30)
cylinder.SetResolution(96)
cylinder.CappingOff()
save('cylinder.stl', cylinder, subdivide=2)

torus = vtkParametricTorus()
torus.SetRingRadius(10)
torus.SetCrossSectionRadius(4)
ring = vtkParametricFunctionSource()
ring.SetParametricFunction(torus)
ring.SetUResolution(120)
ring.SetVResolution(60)
save('torus.stl', ring)

sphere = vtkSphereSource()
sphere.SetRadius(20)
sphere.SetThetaResolution(120)
sphere.SetPhiResolution(120)
holes = vtkImplicitBoolean()
holes.SetOperationTypeToUnion()
for centre, radius in (((0, -20, 0), 7), ((20, 0, 0), 6), ((0, 0, 20), 6)):
    hole = vtkSphere()
    hole.SetCenter(*centre)
    hole.SetRadius(radius)
    holes.AddFunction(hole)
save('holes.stl', sphere, clip=holes)

plate = vtkPlaneSource()
plate.SetOrigin(-20, -10, 0)
plate.SetPoint1(20, -10, 0)
plate.SetPoint2(-20, 10, 0)
plate.SetResolution(80, 40)
slot = vtkBox()
slot.SetBounds(-3, 3, -6, 6, -1, 1)
save('slot.stl', plate, clip=slot)
)";

}  // namespace OpeningMeshes
