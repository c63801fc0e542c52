/*
 * Computes binomial coefficients and the Bernstein basis values built on them.
 */
#include "Tools/MathFunctions.h"

#include "Tools/Templates.h"

namespace Tessarin::Math {

int Binomial(int n, int k)
{
    k = Tools::Min(k, n - k);
    int r = 1;
    for (int i = 0; i < k; ++i) {
        r *= n - i;
        // Divides evenly: for n 5 and k 2, r runs 5, 20, 10.
        r /= i + 1;
    }
    return r;
}

float BernsteinPolynomial(int n, int i, float t)
{
    return float(Binomial(n, i)) * Pow(1.0f - t, float(n - i)) * Pow(t, float(i));
}

}  // namespace Tessarin::Math
