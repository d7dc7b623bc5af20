// Gauss-Jordan elimination with complete pivoting: the solution, the inverse and the
// determinant of a small real system.
#pragma once

namespace earth {

// linsol(A, b, n, W, det, LDA, NCW): solves A x = b for the n x n matrix A (stored by
// columns, leading dimension LDA) on the augmented work matrix W = [A | b | I] (leading
// dimension LDA, NCW >= 2n + 1 columns). On return b holds x, A the inverse of the
// matrix passed in, det its determinant and W the reordered augmented matrix.
// Pivots: at each step the element of largest magnitude among the rows and columns not
// yet used, scanning rows and within a row columns in ascending order; a later equal
// magnitude does not replace an earlier one, and zero is never a pivot.
// Watch for: a matrix without a non-zero pivot at some step is singular; linsol then
// throws rec::Failure naming the step, and changes nothing but W.
void linsol(double* A, double* b, int n, double* W, double& det, int LDA, int NCW);

}  // namespace earth
