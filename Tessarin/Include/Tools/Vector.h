/*
 * Gives a single-column Matrix element access by one index, leaving storage to the base class.
 */
#pragma once

#include "Tools/Matrix.h"

namespace Tessarin::Math {

// An n x 1 column.
template <typename T>
class Vector : public Matrix<T> {
public:
    Vector() = default;
    explicit Vector(int32_t n) : Matrix<T>(n, 1) {}
    Vector(int32_t n, const T* values) : Matrix<T>(n, 1, values) {}
    Vector(const Matrix<T>& m) : Matrix<T>(m) {}

    // Hides the base overloads, which the using line brings back.
    T& GetElement(int32_t i) const { return Matrix<T>::GetElement(i, 0); }
    using Matrix<T>::GetElement;
};

}  // namespace Tessarin::Math
