#ifndef JORVAK_FLEXIBLEBODY_RCM_PLANAR_CLOSED_FORMS_H
#define JORVAK_FLEXIBLEBODY_RCM_PLANAR_CLOSED_FORMS_H

// Closed forms of the planar beam element in redundant coordinates, generated with sympy by
// generator/generate_planar_closed_forms.py (the build does not run it). Arrays are plain
// doubles: vectors of 8, matrices row-major (row = the differentiated quantity). Nothing
// allocates; every function writes all entries of its outputs except transformationJacobianDot,
// which leaves the entries that are constant in J untouched.

namespace JorvakFlexibleBody {
namespace planar_rcm {

struct PlanarConstants {
  double l0, rhoA, EA, EI, k0, gx, gy;
};

void localCoordinates(const double *q, double l0, double *qL);
void transformationJacobian(const double *q, double l0, double *J);
void transformationJacobianDot(const double *q, const double *u, double l0, double *Jd);
void jdotuJacobian(const double *q, const double *u, double l0, double *Wq);
void localCoordinatesHessian(const double *q, const double *hL, double l0, double *Hq);
void localMass(const double *qL, const PlanarConstants &c, double *ML);
void localForces(const double *qL, const double *qpL, const PlanarConstants &c, double *f);
void localForceJacobians(const double *qL, const double *qpL, const double *w, const PlanarConstants &c, double *Fq,
                         double *Fv, double *Mw);
double kineticEnergy(const double *qL, const double *qpL, const PlanarConstants &c);
double elasticEnergy(const double *qL, const PlanarConstants &c);
double gravitationalEnergy(const double *qL, const PlanarConstants &c);
void meanAxialStrain(const double *qL, const double *qpL, double l0, double *e);
void pointLeft(const double *qL, double l0, double s, double *r);
void pointRight(const double *qL, double l0, double s, double *r);
void pointVelocityLeft(const double *qL, const double *qpL, double l0, double s, double *v);
void pointVelocityRight(const double *qL, const double *qpL, double l0, double s, double *v);
void pointJacobianLeft(const double *qL, double l0, double s, double *JGI);
void pointJacobianRight(const double *qL, double l0, double s, double *JGI);
void pointJacobianDotLeft(const double *qL, const double *qpL, double l0, double s, double sd, double *JGId);
void pointJacobianDotRight(const double *qL, const double *qpL, double l0, double s, double sd, double *JGId);

} // namespace planar_rcm
} // namespace JorvakFlexibleBody

#endif
