#ifndef GLIMRA_DYNAMIC_NURBS_H
#define GLIMRA_DYNAMIC_NURBS_H

#include <limits>
#include <stdexcept>
#include <vector>
#include "visualisation/data_series.h"
#include "visualisation/dynamic_colored_body.h"
#include "visualisation/export.h"
#include "visualisation/row_buffer.h"

namespace Glimra {

//! What the dynamic NURBS curve and surface share: the series "data" of 1 + 5 N columns,
//! Time and per control point k the homogeneous xk, yk, zk, wk and colork.
class GLIMRA_EXPORT DynamicNurbs : public DynamicColoredBody {
  protected:
    DynamicNurbs();
    //! The copy reads its source's series but cannot append to it.
    DynamicNurbs(const DynamicNurbs &) = default;
    ~DynamicNurbs() override;

  public:
    //! Largest number of control points: 1 + 5 N columns fit in an int.
    static constexpr long long maxControlPoints = (std::numeric_limits<int>::max() - 1) / 5;

    //! Throws std::runtime_error naming the object for a negative or too large N.
    void createHDF5File() override;
    void openHDF5File() override;
    int getRows() override { return data.rows(); }
    std::vector<double> getRow(int i) override { return data.row(i, data.get() ? 0 : columnCount()); }

    //! Appends one row of 1 + 5 N values. Allocates nothing.
    template<class Row> void append(const Row &row) {
      auto &serie = data.forAppend("can not append data to an environment object");
      const double *values = Detail::rowValues(row, rowBuffer);
      if (!values)
        throw std::runtime_error("the dimension does not match");
      serie.append(values, rowBuffer.size());
    }

  protected:
    //! N from the current counts (products in 64 bits; negative when a count is).
    virtual long long controlPoints() const = 0;
    int columnCount() const;
    //! A count read from the required child: an int, not negative.
    static int readCount(xercesc::DOMElement *element, const char *name);

    DataSeries data;
    std::vector<double> rowBuffer;
};

//! A NURBS curve whose control points move: the count and knot vector are fixed.
class GLIMRA_EXPORT DynamicNurbsCurve : public DynamicNurbs {
    friend class ObjectFactory;

  protected:
    DynamicNurbsCurve();
    DynamicNurbsCurve(const DynamicNurbsCurve &) = default;
    ~DynamicNurbsCurve() override;

  public:
    //! Reads `numberOfControlPoints` (not negative) and `knotVector` ("[]" is empty).
    void initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    int getNumberOfControlPoints() const { return numberOfControlPoints; }
    void setNumberOfControlPoints(int n) { numberOfControlPoints = n; }
    std::vector<double> getKnotVector() const { return knotVector; }
    void setKnotVector(const std::vector<double> &k) { knotVector = k; }

  protected:
    long long controlPoints() const override { return numberOfControlPoints; }

    int numberOfControlPoints{0};
    std::vector<double> knotVector;
};

//! A NURBS surface whose control net moves; point k = iu + iv * numberOfUControlPoints.
class GLIMRA_EXPORT DynamicNurbsSurface : public DynamicNurbs {
    friend class ObjectFactory;

  protected:
    DynamicNurbsSurface();
    DynamicNurbsSurface(const DynamicNurbsSurface &) = default;
    ~DynamicNurbsSurface() override;

  public:
    //! Reads the two counts (not negative) and the two knot vectors ("[]" is empty).
    void initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    int getNumberOfUControlPoints() const { return numberOfUControlPoints; }
    void setNumberOfUControlPoints(int n) { numberOfUControlPoints = n; }
    int getNumberOfVControlPoints() const { return numberOfVControlPoints; }
    void setNumberOfVControlPoints(int n) { numberOfVControlPoints = n; }
    std::vector<double> getUKnotVector() const { return uKnotVector; }
    void setUKnotVector(const std::vector<double> &k) { uKnotVector = k; }
    std::vector<double> getVKnotVector() const { return vKnotVector; }
    void setVKnotVector(const std::vector<double> &k) { vKnotVector = k; }

  protected:
    long long controlPoints() const override {
      if (numberOfUControlPoints < 0 || numberOfVControlPoints < 0)
        return -1;
      return static_cast<long long>(numberOfUControlPoints) * numberOfVControlPoints;
    }

    int numberOfUControlPoints{0};
    int numberOfVControlPoints{0};
    std::vector<double> uKnotVector;
    std::vector<double> vKnotVector;
};

}

#endif
