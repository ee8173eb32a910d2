/*
 * Evaluates an affine map into 3-space whose derivative is the stored translation vectors
 * themselves. The vectors come from a constructor, the setter or XML, and in the VecV variant
 * their column count fixes the argument size, so they have to be set before evaluation. Since
 * nothing in the derivative depends on the position, constParDer() returns true and the second
 * derivative is zero.
 */
#ifndef KERNEL_FUNCTIONS_KINEMATIC_LINEAR_TRANSLATION_H
#define KERNEL_FUNCTIONS_KINEMATIC_LINEAR_TRANSLATION_H

// The affine translation r = A q + b (VecV variant, A of 3 x n translation vectors) or
// r = a x + b (double variant, one translation vector); constant partial derivative.

#include "kernel/core/function.h"
#include "kernel/core/xml_util.h"
#include "kernel/export.h"
#include "kernel/functions/function_utils.h"
#include "kernel/functions/kinematic/kinematic_argument.h"

namespace Jorvak {

namespace kinematic {
// No general definition, so an Arg other than VecV or double fails to compile.
template<class Arg> struct LinearTranslationTypes;
template<> struct LinearTranslationTypes<talvix::VecV> {
  using Vectors = talvix::Mat3xV;
};
template<> struct LinearTranslationTypes<double> {
  using Vectors = talvix::Vec3;
};
}

template<class Arg>
class JORVAK_EXPORT LinearTranslation : public Function<talvix::Vec3(Arg)> {
  public:
    using Vectors = typename kinematic::LinearTranslationTypes<Arg>::Vectors;
    using DRetDArg = typename talvix::Function<talvix::Vec3(Arg)>::DRetDArg;

    LinearTranslation() = default;
    explicit LinearTranslation(const Vectors &A_) { setTranslationVectors(A_); }
    LinearTranslation(const Vectors &A_, const talvix::Vec3 &b_) : offset(b_) { setTranslationVectors(A_); }
    ~LinearTranslation() override = default;

    // The constructors and the XML reading also write the vectors through here; a new column count
    // changes getArgSize() with it.
    void setTranslationVectors(const Vectors &A_) { translationVectors <<= A_; }
    void setOffset(const talvix::Vec3 &b_) { offset = b_; }
    //! The zero 3-vector, whatever x holds.
    static talvix::Vec3 zeros(const Vectors &) { return talvix::Vec3(); }

    int getArgSize() const override {
      if constexpr (std::is_same_v<Arg, double>)
        return 1;
      else
        return translationVectors.cols();
    }
    talvix::Vec3 operator()(const Arg &q) override {
      talvix::Vec3 r;
      if constexpr (std::is_same_v<Arg, double>) {
        for (int i = 0; i < 3; ++i)
          r(i) = translationVectors(i) * q + offset(i);
      }
      else {
        // An exact match, where checkArgument would accept a longer vector: each entry of q
        // weights one column, and j below indexes both.
        if (q.size() != translationVectors.cols())
          this->throwError("(LinearTranslation::operator()): argument of size " + std::to_string(q.size()) +
                           ", expected " + std::to_string(translationVectors.cols()) + ".");
        // Row i of A times q, plus b: with row (1, 2), q = (3, 4) and offset 5, s runs 0, 3, 11
        // and r(i) becomes 16.
        for (int i = 0; i < 3; ++i) {
          double s = 0;
          for (int j = 0; j < q.size(); ++j)
            s += translationVectors(i, j) * q(j);
          r(i) = s + offset(i);
        }
      }
      return r;
    }
    DRetDArg parDer(const Arg &) override { return translationVectors; }
    DRetDArg parDerDirDer(const Arg &, const Arg &) override {
      if constexpr (std::is_same_v<Arg, double>)
        return talvix::Vec3();
      else
        return talvix::Mat3xV(translationVectors.cols());
    }
    bool constParDer() const override { return true; }

    //! translationVectors (required, 3 rows), offset (optional 3-vector).
    void initializeUsingXML(xercesc::DOMElement *element) override {
      // Not the common function reading: the two children only.
      Vectors A;
      xercesc::DOMElement *vectors = requiredChild(element, "translationVectors");
      readMatrixText(vectors, A);
      requireFiniteEntries(vectors, A);
      // Reached only once reading and the finiteness check have returned, so an exception from
      // either leaves the previous vectors in place.
      setTranslationVectors(A);
      // Without the child, offset keeps the value it had.
      if (xercesc::DOMElement *e = optionalChild(element, "offset")) {
        readMatrixText(e, offset);
        requireFiniteEntries(e, offset);
      }
    }

  private:
    Vectors translationVectors;
    talvix::Vec3 offset;
};

}

#endif
