#pragma once

// The meshes with openings that the curve and patch tests lay landmarks on, made by python3-vtk9 in the folder the
// script runs in: cylinder.stl (open at both ends), torus.stl, holes.stl (a sphere with three round holes) and
// slot.stl (a plate with a slot); solids with a rim that faces the viewer at -y: bowl.stl (a hemispherical shell,
// radii 40 and 38, under a flat rim annulus in the plane y = 0), cup.stl (radius 30, 3 mm wall and floor, 40 deep,
// its mouth at y = 0) and box.stl (40 x 40 outside, 30 deep, 1 mm walls and floor, its mouth at y = 0); and closed
// ones: noisy.stl (a sphere of radius 20 with noise of up to 0.3 mm along its radii), knot.stl (a trefoil knot's
// tube of radius 2.5) and shell.stl (spheres of radius 30 and 27, the inner one facing inwards).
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
)"
R"(
import math, random
from vtkmodules.vtkCommonCore import vtkPoints
from vtkmodules.vtkCommonDataModel import vtkCellArray, vtkPolyData
from vtkmodules.vtkFiltersCore import vtkTriangleFilter
from vtkmodules.vtkFiltersSources import vtkDiskSource, vtkPlaneSource, vtkSphereSource
from vtkmodules.vtkIOGeometry import vtkSTLWriter

# Each piece of a shell as triangles whose corners turn their normal out of the solid, the outward way given for
# every point; the pieces are written together as one binary STL, as a modelling tool exports a solid.
def triangles(source):
    tri = vtkTriangleFilter()
    tri.SetInputConnection(source.GetOutputPort())
    tri.Update()
    data = tri.GetOutput()
    points = data.GetPoints()
    ids = data.GetPolys()
    ids.InitTraversal()
    from vtkmodules.vtkCommonCore import vtkIdList
    cell = vtkIdList()
    out = []
    while ids.GetNextCell(cell):
        out.append([points.GetPoint(cell.GetId(k)) for k in range(3)])
    return out

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])

def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])

def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]

def turned(tris, outward, move=lambda p: p):
    out = []
    for t in tris:
        centre = tuple(sum(p[k] for p in t) / 3 for k in range(3))
        if dot(cross(sub(t[1], t[0]), sub(t[2], t[0])), outward(centre)) < 0:
            t = [t[0], t[2], t[1]]
        out.append([move(p) for p in t])
    return out

def write(name, tris):
    points = vtkPoints()
    cells = vtkCellArray()
    for t in tris:
        cells.InsertNextCell(3)
        for p in t:
            cells.InsertCellPoint(points.InsertNextPoint(*p))
    data = vtkPolyData()
    data.SetPoints(points)
    data.SetPolys(cells)
    writer = vtkSTLWriter()
    writer.SetFileTypeToBinary()
    writer.SetInputData(data)
    writer.SetFileName(name)
    writer.Write()

def hemisphere(radius):
    s = vtkSphereSource()
    s.SetRadius(radius)
    s.SetThetaResolution(144)
    s.SetPhiResolution(72)
    s.SetStartPhi(90)
    s.SetEndPhi(180)
    return triangles(s)

def disk(inner, outer, rings):
    d = vtkDiskSource()
    d.SetInnerRadius(inner)
    d.SetOuterRadius(outer)
    d.SetRadialResolution(rings)
    d.SetCircumferentialResolution(144)
    return triangles(d)

def plane(origin, p1, p2, nx, ny):
    p = vtkPlaneSource()
    p.SetOrigin(*origin)
    p.SetPoint1(*p1)
    p.SetPoint2(*p2)
    p.SetResolution(nx, ny)
    return triangles(p)

# The mouths face the viewer, who looks in along +y from -y: what is built about +z is turned so that +z goes to -y.
def to_viewer(p):
    return (p[0], -p[2], p[1])

def radial(p):
    return (p[0], p[1], 0.0)

# A bowl: a hemispherical shell of outer radius 40 and inner 38 under its flat rim annulus at z = 0.
bowl = (turned(hemisphere(40), lambda p: p, to_viewer) +
        turned(hemisphere(38), lambda p: (-p[0], -p[1], -p[2]), to_viewer) +
        turned(disk(38, 40, 2), lambda p: (0, 0, 1), to_viewer))
write('bowl.stl', bowl)

# A cup: radius 30 with 3 mm wall and floor, 40 deep, its mouth at z = 0.
def tube(radius, bottom, top):
    from vtkmodules.vtkFiltersSources import vtkCylinderSource
    c = vtkCylinderSource()
    c.SetRadius(radius)
    c.SetHeight(top - bottom)
    c.SetResolution(144)
    c.CappingOff()
    # The source stands along y about its middle: laid along z, from bottom to top.
    middle = (top + bottom) / 2
    return [[(p[0], p[2], p[1] + middle) for p in t] for t in triangles(c)]

def lift(tris, z):
    return [[(p[0], p[1], p[2] + z) for p in t] for t in tris]

cup = (turned(tube(30, -40, 0), radial, to_viewer) +
       turned(tube(27, -37, 0), lambda p: (-p[0], -p[1], 0), to_viewer) +
       turned(disk(27, 30, 2), lambda p: (0, 0, 1), to_viewer) +
       turned(lift(disk(0, 30, 12), -40), lambda p: (0, 0, -1), to_viewer) +
       turned(lift(disk(0, 27, 12), -37), lambda p: (0, 0, 1), to_viewer))
write('cup.stl', cup)

# A box open at the top with 1 mm walls and floor: outside 40 x 40 x 30, its mouth at z = 0.
def box():
    out = []
    def face(origin, p1, p2, normal, nx, ny):
        out.extend(turned(plane(origin, p1, p2, nx, ny), lambda p: normal, to_viewer))
    for o, i in ((20, 19),):
        # Outer walls and bottom, inner walls and floor.
        face((-o, -o, -30), (o, -o, -30), (-o, -o, 0), (0, -1, 0), 40, 30)
        face((-o, o, -30), (o, o, -30), (-o, o, 0), (0, 1, 0), 40, 30)
        face((-o, -o, -30), (-o, o, -30), (-o, -o, 0), (-1, 0, 0), 40, 30)
        face((o, -o, -30), (o, o, -30), (o, -o, 0), (1, 0, 0), 40, 30)
        face((-o, -o, -30), (o, -o, -30), (-o, o, -30), (0, 0, -1), 40, 40)
        face((-i, -i, -29), (i, -i, -29), (-i, -i, 0), (0, 1, 0), 38, 29)
        face((-i, i, -29), (i, i, -29), (-i, i, 0), (0, -1, 0), 38, 29)
        face((-i, -i, -29), (-i, i, -29), (-i, -i, 0), (1, 0, 0), 38, 29)
        face((i, -i, -29), (i, i, -29), (i, -i, 0), (-1, 0, 0), 38, 29)
        face((-i, -i, -29), (i, -i, -29), (-i, i, -29), (0, 0, 1), 38, 38)
        # The rim: four strips 1 mm wide at z = 0.
        face((-o, -o, 0), (o, -o, 0), (-o, -i, 0), (0, 0, 1), 40, 1)
        face((-o, i, 0), (o, i, 0), (-o, o, 0), (0, 0, 1), 40, 1)
        face((-o, -i, 0), (-i, -i, 0), (-o, i, 0), (0, 0, 1), 1, 38)
        face((i, -i, 0), (o, -i, 0), (i, i, 0), (0, 0, 1), 1, 38)
    return out
write('box.stl', box())

# A sphere of radius 20 whose points are moved along their radius by up to 0.3 mm, as a scan's noise moves them.
noise = random.Random(182)
s = vtkSphereSource()
s.SetRadius(20)
s.SetThetaResolution(90)
s.SetPhiResolution(90)
s.Update()
points = s.GetOutput().GetPoints()
for k in range(points.GetNumberOfPoints()):
    p = points.GetPoint(k)
    f = (20 + noise.uniform(-0.3, 0.3)) / 20
    points.SetPoint(k, p[0] * f, p[1] * f, p[2] * f)
write('noisy.stl', turned(triangles(s), lambda p: p))

# A trefoil knot's tube of radius 2.5 about its centre line, closed on itself.
def knot_centre(t):
    return (6 * (math.sin(t) + 2 * math.sin(2 * t)), 6 * (math.cos(t) - 2 * math.cos(2 * t)), -6 * math.sin(3 * t))

def unit(v):
    length = math.sqrt(dot(v, v))
    return (v[0] / length, v[1] / length, v[2] / length)

def knot():
    around, across = 360, 24
    rings = []
    for i in range(around):
        t = 2 * math.pi * i / around
        c = knot_centre(t)
        tangent = unit(sub(knot_centre(t + 1e-4), knot_centre(t - 1e-4)))
        side = unit(cross(tangent, (0, 0, 1)))
        up = cross(side, tangent)
        rings.append([(c[0] + 2.5 * (math.cos(a) * side[0] + math.sin(a) * up[0]),
                       c[1] + 2.5 * (math.cos(a) * side[1] + math.sin(a) * up[1]),
                       c[2] + 2.5 * (math.cos(a) * side[2] + math.sin(a) * up[2]), c)
                      for a in (2 * math.pi * j / across for j in range(across))])
    tris = []
    for i in range(around):
        for j in range(across):
            a, b = rings[i][j], rings[i][(j + 1) % across]
            c, d = rings[(i + 1) % around][j], rings[(i + 1) % around][(j + 1) % across]
            for t in ((a, b, d), (a, d, c)):
                out = sub(t[0][:3], t[0][3])
                tri = [p[:3] for p in t]
                if dot(cross(sub(tri[1], tri[0]), sub(tri[2], tri[0])), out) < 0:
                    tri = [tri[0], tri[2], tri[1]]
                tris.append(tri)
    return tris
write('knot.stl', knot())

# A closed shell as a bony specimen's isosurface is: a sphere of radius 30 about one of radius 27 facing inwards.
def sphere(radius):
    s = vtkSphereSource()
    s.SetRadius(radius)
    s.SetThetaResolution(96)
    s.SetPhiResolution(96)
    return triangles(s)
write('shell.stl', turned(sphere(30), lambda p: p) + turned(sphere(27), lambda p: (-p[0], -p[1], -p[2])))

)";

}  // namespace OpeningMeshes
