#ifndef JORVAK_UTILS_ANSATZ_FUNCTIONS_H
#define JORVAK_UTILS_ANSATZ_FUNCTIONS_H

// One-dimensional ansatz (shape) function sets on an interval of length L for a Galerkin
// discretisation: values, first derivatives, integrals and integrals of products, as
// closed forms. The functions w_i, i = 0 … dim()-1, are functions of ξ = x/L in [0, 1].
// Four families: harmonics, monomials, and uniform quadratic and cubic B-splines (uniform
// over the whole real line and cut at the ends of [0, L]; no knot is repeated).
//
// The classes live in the global namespace.

#include "kernel/export.h"
#include "matrix/matrices.h"

class JORVAK_EXPORT ansatz_function {
  public:
    ansatz_function(int n_, double L_) : n(n_), L(L_) {}
    virtual ~ansatz_function();

    //! ∫₀ᴸ w_i w_j dx.
    virtual double Intwiwj(int i, int j) const = 0;
    //! ∫₀ᴸ (dw_i/dx)(dw_j/dx) dx.
    virtual double Intwsiwsj(int i, int j) const = 0;
    //! w_i at ξ = 0 and at ξ = 1.
    virtual double wi0(int i) const = 0;
    virtual double wiL(int i) const = 0;
    //! ∫₀ᴸ w_i dx.
    virtual double Intwi(int i) const = 0;
    //! w_i(ξ).
    virtual double wi(int i, double xi) const = 0;
    //! The first derivative of w_i: with respect to ξ for harmonics and monomials, with
    //! respect to the knot coordinate nξ for the B-splines (dw_i/dx = n/L·wis there).
    virtual double wis(int i, double xi) const = 0;

    //! The order n (harmonics, polynomial degree, B-spline intervals).
    int order() const { return n; }
    int dim() const { return dimension; }

    //! (∫ w_i w_j dx)_{i,j} and (∫ w_i' w_j' dx)_{i,j}.
    talvix::SymMat MatIntWWT() const;
    talvix::SymMat MatIntWSWST() const;
    //! The vectors of wi0, wiL and Intwi.
    talvix::Vec VecW0() const;
    talvix::Vec VecWL() const;
    talvix::Vec VecIntW() const;
    //! The vectors of wi(ξ) and wis(ξ).
    talvix::Vec VecW(double xi) const;
    talvix::Vec VecWS(double xi) const;

  protected:
    int n;
    int dimension{0};
    double L;
};

//! 1, sin(πξ), cos(πξ), sin(2πξ), cos(2πξ), …: 2n + 1 functions.
class JORVAK_EXPORT ansatz_function_harmonic : public ansatz_function {
  public:
    ansatz_function_harmonic(int n_, double L_);
    ~ansatz_function_harmonic() override;
    double Intwiwj(int i, int j) const override;
    double Intwsiwsj(int i, int j) const override;
    double wi0(int i) const override;
    double wiL(int i) const override;
    double Intwi(int i) const override;
    double wi(int i, double xi) const override;
    double wis(int i, double xi) const override;
};

//! 1, ξ, ξ², …, ξⁿ: n + 1 functions.
class JORVAK_EXPORT ansatz_function_polynom : public ansatz_function {
  public:
    ansatz_function_polynom(int n_, double L_);
    ~ansatz_function_polynom() override;
    double Intwiwj(int i, int j) const override;
    double Intwsiwsj(int i, int j) const override;
    double wi0(int i) const override;
    double wiL(int i) const override;
    double Intwi(int i) const override;
    double wi(int i, double xi) const override;
    double wis(int i, double xi) const override;
};

//! Uniform quadratic B-splines B3(nξ - (i - 2)) on n intervals: n + 2 functions.
class JORVAK_EXPORT ansatz_function_BSplineOrd3 : public ansatz_function {
  public:
    ansatz_function_BSplineOrd3(int n_, double L_);
    ~ansatz_function_BSplineOrd3() override;
    double Intwiwj(int i, int j) const override;
    double Intwsiwsj(int i, int j) const override;
    double wi0(int i) const override;
    double wiL(int i) const override;
    double Intwi(int i) const override;
    double wi(int i, double xi) const override;
    double wis(int i, double xi) const override;
};

//! Uniform cubic B-splines B4(nξ - (i - 3)) on n intervals: n + 3 functions. For small n
//! the closed forms of the boundary functions overlap; the first matching one is taken.
class JORVAK_EXPORT ansatz_function_BSplineOrd4 : public ansatz_function {
  public:
    ansatz_function_BSplineOrd4(int n_, double L_);
    ~ansatz_function_BSplineOrd4() override;
    double Intwiwj(int i, int j) const override;
    double Intwsiwsj(int i, int j) const override;
    double wi0(int i) const override;
    double wiL(int i) const override;
    double Intwi(int i) const override;
    double wi(int i, double xi) const override;
    double wis(int i, double xi) const override;
};

#endif
