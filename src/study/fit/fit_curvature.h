#pragma once
// Small dense linear algebra for the fit's analysis (at most three deviations): a quadratic
// through scattered values, the eigen-decomposition of a symmetric matrix.

#include <vector>

namespace dc::fit {

using Matrix = std::vector<std::vector<double>>;

// The least-squares quadratic through `values` at `offsets` (each as long as the dimension n):
// its Hessian (empty when the points do not determine a quadratic), the standard error of each
// of the Hessian's entries from the scatter of the values about it, and that scatter (root mean
// square).
struct Quadratic {
    Matrix hessian;
    Matrix hessian_error;
    double scatter = 0;
};
Quadratic quadratic_fit(const std::vector<std::vector<double>>& offsets, const std::vector<double>& values);

// Solves a x = b (Gaussian elimination with partial pivoting); false when a is singular.
bool solve_linear(Matrix a, std::vector<double> b, std::vector<double>& x);

struct Eigen {
    std::vector<double> values;  // ascending
    Matrix vectors;              // vectors[k] belongs to values[k], unit length
};
// Of a symmetric matrix, by Jacobi rotations.
Eigen symmetric_eigen(const Matrix& a);

}  // namespace dc::fit
