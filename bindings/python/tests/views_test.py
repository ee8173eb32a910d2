"""Views on the kernel's memory: non-const references share, the owner stays alive."""
import gc
import unittest
import weakref

import numpy as np

import jorvak
from binding_test_support import TempDirTestCase, falling_body


class Views(TempDirTestCase):
    def setUp(self):
        super().setUp()
        self.s, self.body = falling_body(jorvak)
        self.s.initialize()

    def tearDown(self):
        del self.s, self.body  # the plot file closes before its directory goes
        super().tearDown()

    def test_state_is_one_memory_whose_writes_reach_the_kernel(self):
        z1, z2 = self.s.getState(), self.s.getState()
        self.assertEqual(z1.__array_interface__["data"][0], z2.__array_interface__["data"][0])
        self.assertTrue(z1.flags.writeable)
        z1[1] = 3.0  # the velocity, which qd follows
        self.s.resetUpToDate()
        np.testing.assert_allclose(self.s.evalzd(), [3.0, -9.81])

    def test_body_mass_matrix_is_the_kernels_block(self):
        # The solver keeps one block of M per body (its leading dimension is the body's size;
        # views with a larger leading dimension are covered by the conversion tests).
        M = self.body.getM()
        self.assertEqual(M.shape, (1, 1))
        self.assertEqual(M.strides, (8, 8 * M.shape[0]))
        self.assertEqual(M[0, 0], 1.0)
        M[0, 0] = 4.0
        self.assertEqual(self.body.getM()[0, 0], 4.0)

    def test_jacobian_of_a_frame_is_row_major(self):
        J = self.body.getFrameC().getJacobianOfTranslation()
        self.assertEqual(J.shape[0], 3)
        self.assertEqual(J.strides, (8 * J.shape[1], 8))
        self.assertTrue(J.flags.c_contiguous)

    def test_sparse_matrix_has_no_view(self):
        with self.assertRaises(RuntimeError) as cm:
            self.s.getGs()
        self.assertIn("Matrix<Sparse, Ref, Ref, AT>::blasOrder() cannot be called.", str(cm.exception))


class OwnerAlive(unittest.TestCase):
    def test_view_keeps_its_frame(self):
        frame = jorvak.Frame("F")
        frame.setPosition(np.array([1.0, 2.0, 3.0]))
        position = frame.getPosition()
        proxy = weakref.ref(frame)
        del frame
        gc.collect()
        self.assertIsNotNone(proxy())
        self.assertIs(position.base, proxy())
        np.testing.assert_array_equal(position, [1.0, 2.0, 3.0])
        del position
        gc.collect()
        self.assertIsNone(proxy())


if __name__ == "__main__":
    unittest.main()
