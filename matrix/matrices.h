#ifndef TALVIX_MATRICES_H
#define TALVIX_MATRICES_H

// Every class template of the matrix library and its operators. Each class header ends by
// including this one, so that any of them gives the whole family.

#include "matrix/types.h"
#include "matrix/memory.h"
#include "matrix/range.h"
#include "matrix/general_matrix.h"
#include "matrix/var_general_matrix.h"
#include "matrix/var_fixed_general_matrix.h"
#include "matrix/fixed_var_general_matrix.h"
#include "matrix/fixed_general_matrix.h"
#include "matrix/vector.h"
#include "matrix/row_vector.h"
#include "matrix/square_matrix.h"
#include "matrix/symmetric_matrix.h"
#include "matrix/diagonal_matrix.h"
#include "matrix/rotation_matrix.h"
#include "matrix/sparse_matrix.h"
#include "matrix/operators.h"

#endif
