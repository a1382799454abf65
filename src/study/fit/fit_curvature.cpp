/*
 * Fits a full quadratic to scattered values by least squares and diagonalises symmetric matrices.
 * The quadratic's normal equations go through one Gaussian elimination for the coefficients, then
 * through it again with a unit vector per coefficient to get that coefficient's variance. The
 * second-order coefficients and their errors are finally rearranged into a symmetric Hessian. The
 * eigen-decomposition stands apart from this path and takes any symmetric matrix, such as that
 * Hessian. Nothing is shared between calls, and a singular system is reported by a false or empty
 * result, not by an exception.
 */
#include "study/fit/fit_curvature.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace dc::fit {

// Both a and b are taken by value because the elimination overwrites them. The size comes from b,
// and x is written only on success, so after false it still holds what the caller put there.
bool solve_linear(Matrix a, std::vector<double> b, std::vector<double>& x)
{
    const size_t n = b.size();
    double largest = 0;
    for (const auto& row : a) {
        for (const double v : row) {
            largest = std::max(largest, std::fabs(v));
        }
    }
    for (size_t c = 0; c < n; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < n; ++r) {
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) {
                pivot = r;
            }
        }
        // The threshold is relative to the largest entry of the input, so scaling the whole matrix
        // does not change the verdict. The negated comparison also rejects an all-zero matrix (0 >
        // 0 is false) and a NaN pivot.
        if (!(std::fabs(a[pivot][c]) > largest * 1e-12)) {
            return false;
        }
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        for (size_t r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            for (size_t k = c; k < n; ++k) {
                a[r][k] -= f * a[c][k];
            }
            b[r] -= f * b[c];
        }
    }
    x.assign(n, 0);
    // Back substitution from the last row up. The decrement sits in the condition because c is
    // unsigned: the body sees n - 1 down to 0, and n = 0 skips the loop.
    for (size_t c = n; c-- > 0;) {
        double s = b[c];
        for (size_t k = c + 1; k < n; ++k) {
            s -= a[c][k] * x[k];
        }
        x[c] = s / a[c][c];
    }
    return true;
}

Quadratic quadratic_fit(const std::vector<std::vector<double>>& offsets, const std::vector<double>& values)
{
    if (offsets.empty()) {
        return {};
    }
    const size_t n = offsets.front().size();
    // Basis: 1, x_i, x_i x_j (i <= j).
    const auto basis = [n](const std::vector<double>& x) {
        std::vector<double> f{1};
        f.insert(f.end(), x.begin(), x.end());
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i; j < n; ++j) {
                f.push_back(x[i] * x[j]);
            }
        }
        return f;
    };
    // Two deviations give 1 + 2 + 3 = 6 coefficients, three give 1 + 3 + 6 = 10. This must match
    // the length of what basis returns.
    const size_t m = 1 + n + n * (n + 1) / 2;
    Matrix normal(m, std::vector<double>(m, 0));
    std::vector<double> right(m, 0);
    for (size_t p = 0; p < offsets.size(); ++p) {
        const std::vector<double> f = basis(offsets[p]);
        for (size_t i = 0; i < m; ++i) {
            right[i] += f[i] * values[p];
            for (size_t j = 0; j < m; ++j) {
                normal[i][j] += f[i] * f[j];
            }
        }
    }
    std::vector<double> c;
    // The normal matrix is singular when there are fewer distinct points than coefficients, or
    // when they lie badly, for instance all on one line in two dimensions. The caller then gets an
    // empty Hessian.
    if (!solve_linear(normal, right, c)) {
        return {};
    }
    Quadratic q;
    double square_sum = 0;
    for (size_t p = 0; p < offsets.size(); ++p) {
        const std::vector<double> f = basis(offsets[p]);
        double fitted = 0;
        for (size_t i = 0; i < m; ++i) {
            fitted += c[i] * f[i];
        }
        square_sum += (values[p] - fitted) * (values[p] - fitted);
    }
    q.scatter = std::sqrt(square_sum / static_cast<double>(offsets.size()));
    // The coefficients' variances: the residual variance times the diagonal of the inverse of
    // the normal matrix.
    const double residual_variance =
        offsets.size() > m ? square_sum / static_cast<double>(offsets.size() - m) : 0;
    std::vector<double> coefficient_error(m, 0);
    // Solving against the i-th unit vector yields the i-th column of the inverse, of which only
    // the diagonal entry is used. Rounding could make that entry slightly negative, hence the
    // floor at zero before the root. With exactly m points the residual variance is set to 0, so
    // the errors come out as 0 too.
    for (size_t i = 0; i < m; ++i) {
        std::vector<double> unit(m, 0);
        unit[i] = 1;
        std::vector<double> column;
        if (solve_linear(normal, unit, column)) {
            coefficient_error[i] = std::sqrt(std::max(column[i], 0.0) * residual_variance);
        }
    }
    Matrix h(n, std::vector<double>(n, 0));
    Matrix e(n, std::vector<double>(n, 0));
    // Skips the constant and the n linear coefficients. The loops below must visit the pairs in
    // the same i <= j order in which basis appended them.
    size_t k = 1 + n;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i; j < n; ++j) {
            // The second derivative of c x_i^2 is 2c, but the mixed one of c x_i x_j is c. So 3x^2
            // + 4xy gives the rows (6, 4) and (4, 0).
            h[i][j] = i == j ? 2 * c[k] : c[k];
            e[i][j] = i == j ? 2 * coefficient_error[k] : coefficient_error[k];
            h[j][i] = h[i][j];
            e[j][i] = e[i][j];
            ++k;
        }
    }
    q.hessian = std::move(h);
    q.hessian_error = std::move(e);
    return q;
}

Eigen symmetric_eigen(const Matrix& input)
{
    const size_t n = input.size();
    Matrix a = input;
    Matrix v(n, std::vector<double>(n, 0));
    for (size_t i = 0; i < n; ++i) {
        v[i][i] = 1;
    }
    // Each sweep rotates away every off-diagonal entry in turn, though later rotations partly
    // refill earlier ones. The loop ends when their squares sum to exactly zero, and the sweep
    // limit bounds it if rounding keeps a remainder alive.
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0;
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                off += a[i][j] * a[i][j];
            }
        }
        if (off == 0) {
            break;
        }
        for (size_t p = 0; p < n; ++p) {
            for (size_t q = p + 1; q < n; ++q) {
                if (a[p][q] == 0) {
                    continue;
                }
                // Here t is the tangent of the rotation angle, taken as the smaller root so that
                // the angle stays within 45 degrees. For the rows (2, 1) and (1, 2), theta = 0 and
                // t = 1, and the diagonal becomes 1 and 3.
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1);
                const double s = t * c;
                for (size_t k = 0; k < n; ++k) {
                    const double akp = a[k][p];
                    const double akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (size_t k = 0; k < n; ++k) {
                    const double apk = a[p][k];
                    const double aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (size_t k = 0; k < n; ++k) {
                    const double vkp = v[k][p];
                    const double vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    // Sorts indexes instead of the values themselves, so that each eigenvalue can still be paired
    // with its column of v.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return a[x][x] < a[y][y]; });
    Eigen e;
    for (const size_t k : order) {
        e.values.push_back(a[k][k]);
        std::vector<double> column(n);
        for (size_t i = 0; i < n; ++i) {
            column[i] = v[i][k];
        }
        e.vectors.push_back(column);
    }
    return e;
}

}  // namespace dc::fit
