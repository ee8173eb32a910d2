#ifndef GLIMRA_FLEXIBLE_BODY_H
#define GLIMRA_FLEXIBLE_BODY_H

// Base of the bodies whose vertices move one by one. Each row of the series "data" holds
// the time and, per vertex i, x, y, z and a colour value: 1 + 4 * numberOfVertexPositions
// columns labelled Time, x0, y0, z0, color0, x1, ...

#include <cstddef>
#include <vector>
#include "visualisation/data_series.h"
#include "visualisation/export.h"
#include "visualisation/dynamic_colored_body.h"

namespace Glimra {

class GLIMRA_EXPORT FlexibleBody : public DynamicColoredBody {
  protected:
    FlexibleBody();
    //! The copy reads the same series as its source but cannot append to it.
    FlexibleBody(const FlexibleBody &) = default;
    ~FlexibleBody() override;

  public:
    //! Creates the body's group and its series. Throws std::runtime_error for a negative
    //! number of vertex positions.
    void createHDF5File() override;
    void openHDF5File() override;
    //! Reads the optional child numberOfVertexPositions (a negative count, or one above
    //! maxVertexPositions, is a Plexary::DOMEvalException at that child).
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes numberOfVertexPositions; returns the body's element.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;
    int getRows() override { return data.rows(); }
    //! Row i; without series 1 + 4 * numberOfVertexPositions zeros.
    std::vector<double> getRow(int i) override;

    //! Appends one row; the series refuses another length (H5::Exception "dataset
    //! dimension does not match"). Throws std::runtime_error "can not append data to an
    //! environment object" without series. Allocates nothing.
    void append(const double *row, std::size_t n) {
      data.forAppend("can not append data to an environment object").append(row, n);
    }
    void append(const std::vector<double> &row) { append(row.data(), row.size()); }

    int getNumberOfVertexPositions() const { return numberOfVertexPositions; }
    void setNumberOfVertexPositions(int n) { numberOfVertexPositions = n; }

    //! The largest number of vertex positions: a row of 1 + 4 n doubles still fits in one
    //! HDF5 chunk (below 4 GiB), and the column count in an int.
    static constexpr int maxVertexPositions = ((1 << 29) - 2) / 4;

  protected:
    //! 1 + 4 * numberOfVertexPositions. Throws std::runtime_error for a count below 0 or
    //! above maxVertexPositions.
    int columnCount() const;
    //! Index lists of the line and face sets: stored 0-based with -1 ending a polyline or
    //! polygon, written 1-based with 0 ending one. Reading refuses, located at `indices`,
    //! a value that names no vertex (outside 0..numberOfVertexPositions in the file);
    //! writing refuses such a stored value with std::runtime_error.
    void readIndices(xercesc::DOMElement *element, std::vector<int> &indices) const;
    void writeIndices(xercesc::DOMElement *element, const std::vector<int> &indices) const;

    int numberOfVertexPositions{0};
    DataSeries data;
};

}

#endif
