#ifndef TESTSUPPORT_FFR_ONE_MODE_DATA_H
#define TESTSUPPORT_FFR_ONE_MODE_DATA_H

// The input data of a floating-frame body of one mode, moved along z, as the flexible body
// tool writes them: Python that defines the dict `sets` of data set names and values (numpy
// and h5py imported), for a test to edit and write with h5py.
namespace jorvak_test {

inline const char *const ffrOneModeDataSets = R"py(
import h5py, numpy as np
sets = {
    "mass": np.float64(2),
    "position integral": np.zeros(3),
    "position position integral": np.zeros((3, 3)),
    "shape function integral": np.array([[0.0], [0.0], [2.0]]),
    "position shape function integral": np.zeros((9, 1)),
    "shape function shape function integral": np.array([[0.0], [0.0], [0.0], [0.0], [0.0], [2.0]]),
    "stiffness matrix": np.array([[50.0]]),
    "node numbers": np.array([1], dtype=np.int32),
    "nodal relative position": np.zeros(3),
    "nodal shape matrix of translation": np.array([[0.0], [0.0], [1.0]]),
    "nodal stress matrix": np.array([[1.0], [2.0], [3.0], [0.5], [0.0], [0.0]]),
    "glimra indices": np.array([0, 0, -1], dtype=np.int32),
}
)py";

}

#endif
