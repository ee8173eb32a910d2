"""Arrays into the kernel's matrix types and back: the accepted forms, the refused ones with
their messages, write-back of non-const references, views with a leading dimension."""
import unittest

import numpy as np

import conversion_probe as p

FAIL = "In function {}, argument {}: {}"

# (function, argument, message): every refused input names the function and the argument.
REFUSED = [
    (p.echoVec, [1.0, 2.0], "Wrong type."),
    (p.echoVec, np.zeros((2, 2)), "Must have 1 dimension."),
    (p.echoMat, np.zeros(3), "Must have 2 dimension."),
    (p.echoVec, np.array([True, False]), "Value is not of type floating point."),
    (p.echoVec, np.array([1j, 2j]), "Value is not of type floating point."),
    (p.echoVec, np.array([1, 2], dtype=np.int8), "Value is not of type floating point."),
    (p.echoVecInt, np.array([1.5]), "Value is not of type integer."),
    (p.echoVec3, np.zeros(4), "A fixed vector cannot be resized."),
    (p.echoSqrMat, np.zeros((3, 4)), "Cannot resize a square matrix with different dimensions for rows and columns."),
    (p.echoSqrMat3, np.zeros((2, 2)), "A fixed matrix cannot be resized."),
    (p.echoSymMat, np.zeros((2, 3)), "A symmetric matrix cannot have different dimensions for rows and columns."),
    (p.echoSymMat3, np.zeros((4, 4)), "A fixed symmetric matrix cannot be resized."),
    (p.echoMat3xV, np.zeros((2, 5)), "A fixed-var matrix can only be resized in the second dimension."),
    # A symmetric target refuses an array whose triangles differ, as the matrix reader does.
    (p.echoSymMat, np.array([[1.0, 2.0], [3.0, 4.0]]), "The input is not symmetric."),
    (p.echoSymMat3, np.array([[1.0, 0.5, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]), "The input is not symmetric."),
    # A 64-bit value outside the int range is refused, not cut to its low 32 bits.
    (p.echoVecInt, np.array([2**32 + 7], dtype=np.int64), "Value 4294967303 does not fit into a 32-bit integer."),
    (p.echoVecInt, np.array([-2**31 - 1], dtype=np.int64), "Value -2147483649 does not fit into a 32-bit integer."),
]

# (function, input, expected result): what the kernel receives, as a copy.
ACCEPTED = [
    (p.echoVec, np.array([1, 2, 3]), [1.0, 2.0, 3.0]),  # integers arrive as doubles
    (p.echoVec, np.array([1.5, 2.5], dtype=np.float32), [1.5, 2.5]),
    (p.echoVec, np.zeros(0), np.zeros(0)),
    (p.echoVecInt, np.array([2**31 - 1, -2**31], dtype=np.int64), [2**31 - 1, -2**31]),
    # symmetric up to the matrix reader's rounding tolerance: the lower triangle is kept
    (p.echoSymMat, np.array([[1.0, 2.0], [2.0 + 1e-14, 4.0]]), [[1.0, 2.0 + 1e-14], [2.0 + 1e-14, 4.0]]),
    (p.echoMat3xV, np.arange(6.0).reshape(3, 2), np.arange(6.0).reshape(3, 2)),
    (p.echoMat, np.arange(6.0).reshape(2, 3).T, np.arange(6.0).reshape(2, 3).T),  # any strides
    (p.echoSparseMat, np.array([[0.0, 2.0], [3.0, 0.0]]), [[0.0, 2.0], [3.0, 0.0]]),
]


class InConversions(unittest.TestCase):
    def test_refused_inputs(self):
        for f, arg, message in REFUSED:
            with self.subTest(f=f.__name__, message=message):
                with self.assertRaises(RuntimeError) as cm:
                    f(arg)
                self.assertEqual(str(cm.exception), FAIL.format(f.__name__, 1, message))

    def test_accepted_inputs(self):
        for f, arg, expected in ACCEPTED:
            with self.subTest(f=f.__name__, arg=arg):
                result = f(arg)
                np.testing.assert_array_equal(result, expected)
                self.assertTrue(result.flags.owndata)

    def test_int_results_keep_32_bits(self):
        self.assertEqual(p.echoVecInt(np.array([1, 2])).dtype, np.int32)

    def test_by_value(self):
        self.assertEqual(p.sumVecV(np.array([1.0, 2.0, 4.0])), 7.0)


class WriteBack(unittest.TestCase):
    def test_strided_and_reversed_arrays_are_written_at_their_own_positions(self):
        a = np.arange(10.0)
        p.scaleVec(a[1::3], 2.0)
        np.testing.assert_array_equal(a, [0, 2, 2, 3, 8, 5, 6, 14, 8, 9])
        r = np.arange(4.0)[::-1]
        p.scaleVec(r, -1.0)
        np.testing.assert_array_equal(r, [-3, -2, -1, 0])

    def test_matrix_written_back(self):
        A = np.arange(6.0).reshape(2, 3)
        p.scaleMat(A, 10.0)
        np.testing.assert_array_equal(A, np.arange(6.0).reshape(2, 3) * 10)

    def test_integer_array_for_a_reference_fails_after_the_call(self):
        a = np.array([1, 2])
        with self.assertRaises(RuntimeError) as cm:
            p.scaleVec(a, 2.0)
        self.assertEqual(str(cm.exception), FAIL.format("scaleVec", 1, "Wrong type of numpy array."))
        np.testing.assert_array_equal(a, [1, 2])  # the array keeps its contents


class SharedViews(unittest.TestCase):
    def test_block_of_a_larger_matrix(self):
        h = p.Holder()
        B = h.getBlock()  # rows 1-2, columns 0-2 of a 4 x 5 matrix stored by columns
        self.assertEqual(B.shape, (2, 3))
        self.assertEqual(B.strides, (8, 8 * 4))
        np.testing.assert_array_equal(B, [[10, 11, 12], [20, 21, 22]])
        B[1, 2] = -1.0
        self.assertEqual(h.blockElement(1, 2), -1.0)

    def test_data_member_is_a_view(self):
        h = p.Holder()
        h.v[2] = 5.0
        self.assertEqual(h.v[2], 5.0)
        h.v = np.array([1.0, 2.0, 3.0])
        np.testing.assert_array_equal(h.v, [1.0, 2.0, 3.0])

    def test_sparse_matrix_is_copied_never_viewed(self):
        h = p.Holder()
        np.testing.assert_array_equal(h.getSparseCopy(), [[0.0, 5.0], [7.0, 0.0]])
        with self.assertRaises(RuntimeError) as cm:
            h.getSparse()
        self.assertIn("Matrix<Sparse, Ref, Ref, AT>::blasOrder() cannot be called.", str(cm.exception))


if __name__ == "__main__":
    unittest.main()
