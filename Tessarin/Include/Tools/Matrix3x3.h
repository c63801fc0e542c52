#pragma once

#include "Tools/Matrix.h"

namespace Tessarin::Math {

template <typename T>
class Matrix3x3 : public Matrix<T> {
public:
    Matrix3x3() : Matrix<T>(3, 3) {}
    // A copy of m whatever its size.
    Matrix3x3(const Matrix<T>& m) : Matrix<T>(m) {}
};

}  // namespace Tessarin::Math
