// The class templates over the symbolic element types: storage of class-type elements,
// fresh variables per new element, handles shared by copies.

#include <gtest/gtest.h>

#include "matrix/matrices.h"
#include "matrix/symbolic_expression.h"

namespace talvix {
namespace {

using SE = SymbolicExpression;
using IV = IndependentVariable;

TEST(SymbolicElements, NewStorageMakesFreshVariablesAndCopiesShareHandles) {
  const Vector<Var, IV> v(3);
  EXPECT_NE(v(0).get(), v(1).get());
  EXPECT_NE(v(1).get(), v(2).get());
  Vector<Ref, IV> r(2);
  EXPECT_NE(r(0).get(), r(1).get());
  EXPECT_EQ(r.memory.refCount(), 1);

  Vector<Ref, IV> w;
  w <<= v;  // handles to the same variables
  ASSERT_EQ(w.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w(i).get(), v(i).get());

  const Vector<Fixed<3>, IV> same(INIT, v(1));
  EXPECT_EQ(same(0).get(), v(1).get());
  EXPECT_EQ(same(2).get(), v(1).get());
}

TEST(SymbolicElements, RefBlocksOfExpressionsLiveAsLongAsAView) {
  Vector<Ref, SE> view;
  {
    Vector<Ref, SE> x(4, INIT, SE(2.5));
    view.ref(x, RangeV(1, 2));
    EXPECT_EQ(x.memory.refCount(), 2);
  }
  EXPECT_EQ(view.memory.refCount(), 1);
  const Matrix<General, Var, Var, SE> M(2, 2, INIT, SE(3));
  const Vector<Var, SE> y = M * Vector<Var, SE>(view);
  EXPECT_EQ(y.size(), 2);
  const Matrix<General, Ref, Ref, SE> nested(std::vector<std::vector<SE>>{{SE(1), SE(2)}, {SE(3), SE(4)}});
  EXPECT_EQ(nested.ldim(), 2);
}

} // namespace
} // namespace talvix
