#pragma once

#include "Tools/Line3D.h"
#include "Tools/MathFunctions.h"
#include "Tools/Matrix.h"
#include "Tools/Point3D.h"
#include "Tools/Ray3D.h"

namespace Tessarin::Math {

// A homogeneous transform of column vectors: the translation sits in column 3 and row 3 is projective.
// RotateX, RotateY and RotateZ post-multiply by a turn of minus the angle, RotateAboutAxis by plus the angle.
template <typename T>
class Matrix4x4 : public Matrix<T> {
public:
    using Point = Tools::Point3D<T>;

    // All zero.
    Matrix4x4() : Matrix<T>(4, 4) {}
    // Sixteen values in OpenGL order, or the identity for null.
    explicit Matrix4x4(const T* values) : Matrix<T>(4, 4, values) {}
    // A copy of m whatever its size.
    Matrix4x4(const Matrix<T>& m) : Matrix<T>(m) {}

    Matrix4x4 operator*(const Matrix<T>& b) const
    {
        Matrix4x4 product(*this);
        product *= b;
        return product;
    }

    // The division by w is not guarded.
    Point TransformPoint(const Point& p) const
    {
        const T f = T(1) / RowTimes(this->GetRow(3), p);
        return Point(RowTimes(this->GetRow(0), p) * f, RowTimes(this->GetRow(1), p) * f,
                     RowTimes(this->GetRow(2), p) * f);
    }

    Tools::Ray3D<T> TransformRay(const Tools::Ray3D<T>& ray) const
    {
        const Point origin = TransformPoint(ray.origin);
        return Tools::Ray3D<T>(origin, TransformPoint(ray.GetPoint(T(1))) - origin);
    }

    Line3D<T> TransformRay(const Line3D<T>& line) const
    {
        const Point origin = TransformPoint(line.origin);
        return Line3D<T>(origin, TransformPoint(line.GetPoint(T(1))) - origin);
    }

    // Ignores the translation of an affine transform.
    Point TransformDirection(const Point& v) const { return TransformPoint(v) - TransformPoint(Point()); }

    void Translate(const Point& t)
    {
        Matrix4x4 m(nullptr);
        m.GetElement(0, 3) = t.x;
        m.GetElement(1, 3) = t.y;
        m.GetElement(2, 3) = t.z;
        *this *= m;
    }

    void RotateX(T angle)
    {
        const T c = Cos(angle);
        const T s = Sin(angle);
        const T values[16] = {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
        *this *= Matrix4x4(values);
    }

    void RotateY(T angle)
    {
        const T c = Cos(angle);
        const T s = Sin(angle);
        const T values[16] = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
        *this *= Matrix4x4(values);
    }

    void RotateZ(T angle)
    {
        const T c = Cos(angle);
        const T s = Sin(angle);
        const T values[16] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        *this *= Matrix4x4(values);
    }

    // The right-handed turn by +angle about an axis through the origin: seen from the axis tip, points turn
    // counter-clockwise. A zero axis turns about +Z.
    void RotateAboutAxis(const Point& axis, T angle)
    {
        const T a = ArcTan2(axis.x, axis.z);
        const T d = ArcTan2(axis.y, Sqrt(axis.x * axis.x + axis.z * axis.z));
        RotateY(-a);
        RotateX(d);
        RotateZ(-angle);
        RotateX(-d);
        RotateY(a);
    }

    // Appends the turn that takes the unit X axis to (ux, -uy, -uz), u being the direction normalised.
    void RotateByDirectionAngles(const Point& direction)
    {
        const T a = ArcTan2(direction.z, direction.x);
        const T d = ArcTan2(direction.y, Sqrt(direction.x * direction.x + direction.z * direction.z));
        RotateY(-a);
        RotateZ(d);
    }

    // The sixteen values in OpenGL order; false (and nothing written) when the matrix is not 4 x 4.
    bool GetOpenGLMatrix(double values[16]) const
    {
        if (this->GetNumberOfRows() != 4 || this->GetNumberOfColumns() != 4)
            return false;
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t j = 0; j < 4; ++j)
                values[i + 4 * j] = double(this->GetValue(i, j));
        return true;
    }

    // Multiplies the current OpenGL matrix by this one; a matrix that is not 4 x 4 is ignored. Defined in
    // Tools/Matrix4x4OpenGL.h, so that only code that talks to OpenGL needs its headers and library.
    void MultiplyOpenGLMatrix() const;

private:
    static T RowTimes(const T* row, const Point& p) { return row[0] * p.x + row[1] * p.y + row[2] * p.z + row[3]; }
};

template <typename T>
class Identity4x4 : public Matrix4x4<T> {
public:
    Identity4x4() { this->SetIdentity(); }
};

// Turns the direction v in place by +angle about the axis.
inline void RotateAboutAxis(const Tools::Point3D<float>& axis, float angle, Tools::Point3D<float>& v)
{
    Identity4x4<float> m;
    m.RotateAboutAxis(axis, angle);
    v = m.TransformDirection(v);
}

}  // namespace Tessarin::Math
