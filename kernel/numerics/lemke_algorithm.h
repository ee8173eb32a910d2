#ifndef JORVAK_NUMERICS_LEMKE_ALGORITHM_H
#define JORVAK_NUMERICS_LEMKE_ALGORITHM_H

// Lemke's complementary pivoting for w = M·z + q, w, z >= 0, wᵀz = 0, with one artificial
// variable z0 (column of -1) and a lexicographic ratio test against cycling. Status: 0
// solved, -1 ray termination or pivot limit (the result is then the zero vector).

#include <vector>
#include "kernel/export.h"
#include "matrix/atom.h"
#include "matrix/matrices.h"

namespace Jorvak {

class JORVAK_EXPORT LemkeAlgorithm : virtual public talvix::Atom {
  public:
    LemkeAlgorithm() = default;
    ~LemkeAlgorithm() override;
    void setSystem(const talvix::SqrMat &M_, const talvix::Vec &q_);
    int getInfo() const { return info; }
    int getSteps() const { return steps; }

    //! The solution [w; z] (length 2n), valid until the next solve. maxloops limits the
    //! counted pivot steps; 0 means the cap unlimitedPivotCap(n), which no solvable problem of
    //! that size comes near. The tableau and the result are kept between solves: a solve of
    //! a problem of the size before allocates nothing.
    const talvix::Vec &solve(unsigned int maxloops = 0);
    static unsigned int unlimitedPivotCap(int n);

    static bool LexicographicPositive(const talvix::Vec &v);
    static void GaussJordanEliminationStep(talvix::Mat &A, int pivotRowIndex, int pivotColumnIndex,
                                           const std::vector<unsigned int> &basis);
    static bool greaterZero(const talvix::Vec &v);
    static bool validBasis(const std::vector<unsigned int> &basis);
    //! The lexicographically smallest ratio row of the entering column; of rows tied within the
    //! tolerance the lowest with a positive pivot; -1 when no row has a positive pivot.
    int findLexicographicMinimum(const talvix::Mat &A, int pivotColumnIndex);

  private:
    void debugTableau(const talvix::Mat &A, int row, int column, const std::vector<unsigned int> &basis);

    talvix::SqrMat M;
    talvix::Vec q;
    talvix::Mat A;
    std::vector<unsigned int> basis;
    talvix::Vec solution;
    int steps{0};
    int info{-1};
};

}

#endif
