#pragma once

#include "Tools/Array2D.h"
#include "Tools/MathFunctions.h"
#include "Tools/Templates.h"
#include "Tools/Tolerance.h"

#include <cstdint>
#include <limits>

namespace Tessarin::Math {

// A dense rows x columns matrix on a two-dimensional array: the array's height is the number of rows, its
// width the number of columns, and element (i, j) is element j of row i. Input in OpenGL order is
// column-major: value k is row k mod rows, column k div rows. Indices are not checked. When an allocation
// fails (the array shows the low-memory notice) an operation leaves its operand as it was.
template <typename T>
class Matrix : public Tools::Array2D<T> {
    using Array = Tools::Array2D<T>;

public:
    Matrix() = default;
    Matrix(int32_t rows, int32_t columns)
    {
        Array::Allocate(columns, rows);
        Array::Fill(T(0));
    }
    // Column-major values, or the identity for null.
    Matrix(int32_t rows, int32_t columns, const T* values)
    {
        if (!Array::Allocate(columns, rows))
            return;
        if (!values) {
            SetIdentity();
            return;
        }
        for (int32_t i = 0; i < GetNumberOfRows(); ++i)
            for (int32_t j = 0; j < GetNumberOfColumns(); ++j)
                GetElement(i, j) = values[i + j * rows];
    }
    Matrix(const Matrix& other) : Array(other) {}
    Matrix& operator=(const Matrix& other)
    {
        Array::CopyFrom(other);
        return *this;
    }

    int32_t GetNumberOfRows() const { return Array::GetHeight(); }
    int32_t GetNumberOfColumns() const { return Array::GetWidth(); }
    T& GetElement(int32_t i, int32_t j) const { return Array::GetRow(i)[j]; }
    T GetValue(int32_t i, int32_t j) const { return Array::GetRow(i)[j]; }

    // Ones on the diagonal, also of a matrix that is not square.
    void SetIdentity()
    {
        for (int32_t i = 0; i < GetNumberOfRows(); ++i)
            for (int32_t j = 0; j < GetNumberOfColumns(); ++j)
                GetElement(i, j) = i == j ? T(1) : T(0);
    }

    // The left operand takes the product's size; columns(a) must equal rows(b).
    Matrix& operator*=(const Matrix& b)
    {
        Matrix c(GetNumberOfRows(), b.GetNumberOfColumns());
        if (c.GetNumberOfRows() != GetNumberOfRows() || c.GetNumberOfColumns() != b.GetNumberOfColumns())
            return *this;
        for (int32_t i = 0; i < c.GetNumberOfRows(); ++i) {
            for (int32_t j = 0; j < c.GetNumberOfColumns(); ++j) {
                T sum = T(0);
                for (int32_t k = 0; k < GetNumberOfColumns(); ++k)
                    sum += GetValue(i, k) * b.GetValue(k, j);
                c.GetElement(i, j) = sum;
            }
        }
        *this = c;
        return *this;
    }
    Matrix operator*(const Matrix& b) const
    {
        Matrix product(*this);
        product *= b;
        return product;
    }

    void Transpose()
    {
        Matrix c(GetNumberOfColumns(), GetNumberOfRows());
        if (c.GetNumberOfRows() != GetNumberOfColumns() || c.GetNumberOfColumns() != GetNumberOfRows())
            return;
        for (int32_t i = 0; i < GetNumberOfRows(); ++i)
            for (int32_t j = 0; j < GetNumberOfColumns(); ++j)
                c.GetElement(j, i) = GetValue(i, j);
        *this = c;
    }

    // Exact: the same shape and identical values.
    bool operator==(const Matrix& b) const
    {
        if (GetNumberOfRows() != b.GetNumberOfRows() || GetNumberOfColumns() != b.GetNumberOfColumns())
            return false;
        for (int32_t i = 0; i < GetNumberOfRows(); ++i)
            for (int32_t j = 0; j < GetNumberOfColumns(); ++j)
                if (GetValue(i, j) != b.GetValue(i, j))
                    return false;
        return true;
    }
    bool operator!=(const Matrix& b) const { return !(*this == b); }

    void SwapRows(int32_t i, int32_t k)
    {
        for (int32_t j = 0; j < GetNumberOfColumns(); ++j) {
            const T value = GetValue(i, j);
            GetElement(i, j) = GetValue(k, j);
            GetElement(k, j) = value;
        }
    }

    // Replaces a square matrix by its inverse, one column at a time. A singular matrix (a zero or non-finite
    // determinant, or a non-finite element of the inverse) and a matrix that is not square are refused with
    // false and left as they are.
    bool Invert();
};

// Solves a x = b (column 0 of b) by Gaussian elimination with partial pivoting; a system with more rows than
// columns and as many rows as b is solved in the least-squares sense through its normal equations. x becomes
// a column of as many rows as the eliminated matrix. Answers the determinant of the eliminated matrix with the
// sign of the row exchanges: a zero or NaN determinant marks a singular system, whose x is not finite.
template <typename T>
T Solve(const Matrix<T>& a, const Matrix<T>& b, Matrix<T>& x)
{
    Matrix<T> normalA;
    Matrix<T> normalB;
    const bool leastSquares =
        a.GetNumberOfRows() > a.GetNumberOfColumns() && a.GetNumberOfRows() == b.GetNumberOfRows();
    if (leastSquares) {
        Matrix<T> transposed(a);
        transposed.Transpose();
        normalA = transposed * a;
        normalB = transposed * b;
    }
    const Matrix<T>& A = leastSquares ? normalA : a;
    const Matrix<T>& B = leastSquares ? normalB : b;
    const int32_t r = A.GetNumberOfRows();
    const int32_t n = A.GetNumberOfColumns();
    x.Allocate(1, r);
    if (x.GetNumberOfRows() != r)
        return std::numeric_limits<T>::quiet_NaN();
    // Fewer columns than rows (when not least squares) or a right-hand side shorter than the system are
    // outside what can be solved: x is NaN throughout.
    Matrix<T> m(r, n + 1);
    if (m.GetNumberOfRows() != r || n < r || B.GetNumberOfRows() < r || B.GetNumberOfColumns() < 1) {
        x.Fill(std::numeric_limits<T>::quiet_NaN());
        return std::numeric_limits<T>::quiet_NaN();
    }
    for (int32_t i = 0; i < r; ++i) {
        for (int32_t j = 0; j < n; ++j)
            m.GetElement(i, j) = A.GetValue(i, j);
        m.GetElement(i, n) = B.GetValue(i, 0);
    }

    T determinant = T(1);
    int swaps = 0;
    for (int32_t c = 0; c < r; ++c) {
        // A strictly larger candidate that is clearly not zero takes the pivot, so of equal ones the first wins.
        T pivot = m.GetValue(c, c);
        int32_t pivotRow = c;
        for (int32_t i = c + 1; i < r; ++i) {
            const T candidate = m.GetValue(i, c);
            if (Tools::Abs(candidate) > Tools::Abs(pivot) && IsNonZero(candidate, ToleranceScale<T>())) {
                pivot = candidate;
                pivotRow = i;
            }
        }
        if (pivotRow != c) {
            ++swaps;
            m.SwapRows(c, pivotRow);
        }
        const T p = m.GetValue(c, c);
        determinant *= p;
        for (int32_t j = c; j <= n; ++j)
            m.GetElement(c, j) /= p;
        for (int32_t k = c + 1; k < r; ++k) {
            const T f = m.GetValue(k, c);
            for (int32_t j = c; j <= n; ++j)
                m.GetElement(k, j) -= m.GetValue(c, j) * f;
        }
    }
    for (int32_t i = r - 1; i >= 0; --i) {
        x.GetElement(i, 0) = T(0);
        for (int32_t k = i + 1; k < r; ++k)
            m.GetElement(i, n) -= x.GetValue(k, 0) * m.GetValue(i, k);
        x.GetElement(i, 0) = m.GetValue(i, n) / m.GetValue(i, i);
    }
    return T(Pow(-1.0f, float(swaps))) * determinant;
}

template <typename T>
bool Matrix<T>::Invert()
{
    const int32_t rows = GetNumberOfRows();
    if (rows != GetNumberOfColumns())
        return false;
    Matrix<T> result(rows, rows);
    Matrix<T> e(rows, 1);
    Matrix<T> s(rows, 1);
    if (result.GetNumberOfRows() != rows || e.GetNumberOfRows() != rows)
        return false;
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < rows; ++j)
            e.GetElement(j, 0) = j == i ? T(1) : T(0);
        const T determinant = Solve(*this, e, s);
        if (determinant == T(0) || !IsFinite(determinant) || s.GetNumberOfRows() != rows)
            return false;
        for (int32_t k = 0; k < rows; ++k) {
            if (!IsFinite(s.GetValue(k, 0)))
                return false;
            result.GetElement(k, i) = s.GetValue(k, 0);
        }
    }
    *this = result;
    return true;
}

}  // namespace Tessarin::Math
