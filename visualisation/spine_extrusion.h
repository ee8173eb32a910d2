#ifndef GLIMRA_SPINE_EXTRUSION_H
#define GLIMRA_SPINE_EXTRUSION_H

#include <limits>
#include <stdexcept>
#include <vector>
#include "visualisation/data_series.h"
#include "visualisation/dynamic_colored_body.h"
#include "visualisation/export.h"
#include "visualisation/polygon_point.h"
#include "visualisation/row_buffer.h"

namespace Glimra {

//! A contour swept along a moving spine of n points; each row holds the time and, per spine
//! point i, xi, yi, zi and twisti (the turn of the cross-section about the spine).
class GLIMRA_EXPORT SpineExtrusion : public DynamicColoredBody {
    friend class ObjectFactory;

  protected:
    SpineExtrusion();
    //! The copy shares the contour; it reads its source's series but cannot append to it.
    SpineExtrusion(const SpineExtrusion &) = default;
    ~SpineExtrusion() override;

  public:
    //! Largest number of spine points: 4n + 1 columns fit in an int.
    static constexpr int maxSpinePoints = (std::numeric_limits<int>::max() - 1) / 4;

    //! The body's group and the series "data" of 4n + 1 columns. Throws std::runtime_error
    //! naming the object for a negative or too large n.
    void createHDF5File() override;
    void openHDF5File() override;
    //! Reads the body's part, the optional `contour` (written only when set), `scaleFactor`,
    //! `initialRotation` (required) and the optional `stateOffSet`.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;
    int getRows() override { return data.rows(); }
    std::vector<double> getRow(int i) override;

    //! Appends one row of 4n + 1 values. Allocates nothing.
    template<class Row> void append(const Row &row) {
      auto &serie = data.forAppend("can not append data to an environment object");
      const double *values = Detail::rowValues(row, rowBuffer);
      if (!values)
        throw std::runtime_error("the dimension does not match");
      serie.append(values, rowBuffer.size());
    }

    int getNumberOfSpinePoints() const { return numberOfSpinePoints; }
    void setNumberOfSpinePoints(int n) { numberOfSpinePoints = n; }
    const Contour &getContour() const { return contour; }
    void setContour(const Contour &c) { contour = c; }
    double getScaleFactor() const { return scaleFactor; }
    void setScaleFactor(double s) { scaleFactor = s; }
    std::vector<double> getInitialRotation() const { return initialRotation; }
    //! Throws std::runtime_error "the dimension does not match" unless r has 3 values.
    void setInitialRotation(const std::vector<double> &r);
    void setInitialRotation(double a, double b, double g) { initialRotation = {a, b, g}; }
    std::vector<double> getStateOffSet() const { return stateOffSet; }
    void setStateOffSet(const std::vector<double> &o) { stateOffSet = o; }

  protected:
    int columnCount() const;

    int numberOfSpinePoints{0};
    Contour contour;
    DataSeries data;
    double scaleFactor{1};
    std::vector<double> initialRotation;
    std::vector<double> stateOffSet;
    std::vector<double> rowBuffer;
};

}

#endif
