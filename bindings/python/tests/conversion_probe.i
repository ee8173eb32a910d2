// A small module over one operation per kind of parameter and result, so that the tests reach
// every conversion of the matrix types with arrays of their choosing.
%module(package="") conversion_probe
%include "common.i"

%{
#include "matrix/matrices.h"
%}

%inline %{
namespace probe {
using namespace talvix;
// In by const reference: the values as the kernel sees them, as a copy.
Vec echoVec(const Vec &v) { return v; }
VecInt echoVecInt(const VecInt &v) { return v; }
Vec3 echoVec3(const Vec3 &v) { return v; }
Mat echoMat(const Mat &A) { return A; }
SqrMat echoSqrMat(const SqrMat &A) { return A; }
SqrMat3 echoSqrMat3(const SqrMat3 &A) { return A; }
SymMat echoSymMat(const SymMat &A) { return A; }
SymMat3 echoSymMat3(const SymMat3 &A) { return A; }
Mat3xV echoMat3xV(const Mat3xV &A) { return A; }
MatV echoMatV(const MatV &A) { return A; }
SparseMat echoSparseMat(const SparseMat &A) { return A; }
// In by non-const reference: changed in place and written back.
void scaleVec(Vec &v, double f) {
  for (int i = 0; i < v.size(); ++i)
    v(i) *= f;
}
void scaleMat(Mat &A, double f) {
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j)
      A(i, j) *= f;
}
// In by value.
double sumVecV(VecV v) {
  double s = 0;
  for (int i = 0; i < v.size(); ++i)
    s += v(i);
  return s;
}
// Views: a block of a larger matrix (leading dimension above its rows), a sparse matrix.
class Holder {
  public:
    Holder() : v(3), big(4, 5), sparse(2, 2, 2, NONINIT) {
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j)
          big(i, j) = 10 * i + j;
      block.ref(big, RangeV(1, 2), RangeV(0, 2));
      sparse.Ip()[0] = 0; sparse.Ip()[1] = 1; sparse.Ip()[2] = 2;
      sparse.Jp()[0] = 1; sparse.Jp()[1] = 0;
      sparse()[0] = 5; sparse()[1] = 7;
    }
    Mat &getBlock() { return block; }
    double blockElement(int i, int j) const { return block(i, j); }
    SparseMat &getSparse() { return sparse; }
    const SparseMat &getSparseCopy() const { return sparse; }
    Vec v;

  private:
    Mat big, block;
    SparseMat sparse;
};
}
%}
