#ifndef GLIMRA_NURBS_CURVE_H
#define GLIMRA_NURBS_CURVE_H

#include <vector>
#include "visualisation/export.h"
#include "visualisation/rigid_body.h"

namespace Glimra {

//! A rigid NURBS curve: control points (rows x, y, z or x, y, z, w), their number and the
//! knot vector, stored as given.
class GLIMRA_EXPORT NurbsCurve : public RigidBody {
    friend class ObjectFactory;

  protected:
    NurbsCurve();
    NurbsCurve(const NurbsCurve &) = default;
    ~NurbsCurve() override;

  public:
    //! Reads `controlPoints`, `numberOfControlPoints` (an int) and `knotVector`, all
    //! required; "[]" is an empty list.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    std::vector<std::vector<double>> getControlPoints() const { return controlPoints; }
    void setControlPoints(const std::vector<std::vector<double>> &c) { controlPoints = c; }
    int getNumberOfControlPoints() const { return numberOfControlPoints; }
    void setNumberOfControlPoints(int n) { numberOfControlPoints = n; }
    std::vector<double> getKnotVector() const { return knotVector; }
    void setKnotVector(const std::vector<double> &k) { knotVector = k; }

  protected:
    std::vector<std::vector<double>> controlPoints;
    int numberOfControlPoints{0};
    std::vector<double> knotVector;
};

//! A rigid NURBS surface: the control net (u index fastest), the two counts and knot vectors.
class GLIMRA_EXPORT NurbsSurface : public RigidBody {
    friend class ObjectFactory;

  protected:
    NurbsSurface();
    NurbsSurface(const NurbsSurface &) = default;
    ~NurbsSurface() override;

  public:
    //! Reads `controlPoints`, the two counts (ints) and the two knot vectors, all required;
    //! "[]" is an empty list.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    std::vector<std::vector<double>> getControlPoints() const { return controlPoints; }
    void setControlPoints(const std::vector<std::vector<double>> &c) { controlPoints = c; }
    int getNumberOfUControlPoints() const { return numberOfUControlPoints; }
    void setNumberOfUControlPoints(int n) { numberOfUControlPoints = n; }
    int getNumberOfVControlPoints() const { return numberOfVControlPoints; }
    void setNumberOfVControlPoints(int n) { numberOfVControlPoints = n; }
    std::vector<double> getUKnotVector() const { return uKnotVector; }
    void setUKnotVector(const std::vector<double> &k) { uKnotVector = k; }
    std::vector<double> getVKnotVector() const { return vKnotVector; }
    void setVKnotVector(const std::vector<double> &k) { vKnotVector = k; }

  protected:
    std::vector<std::vector<double>> controlPoints;
    int numberOfUControlPoints{0};
    int numberOfVControlPoints{0};
    std::vector<double> uKnotVector;
    std::vector<double> vKnotVector;
};

}

#endif
