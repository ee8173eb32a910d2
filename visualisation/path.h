#ifndef GLIMRA_PATH_H
#define GLIMRA_PATH_H

#include <stdexcept>
#include <vector>
#include "visualisation/body.h"
#include "visualisation/data_series.h"
#include "visualisation/export.h"

namespace Glimra {

//! The trajectory of a point: a line of one colour (HSV) through the positions of the rows
//! of the series "data" (Time, x, y, z).
class GLIMRA_EXPORT Path : public Body {
    friend class ObjectFactory;

  protected:
    Path();
    //! The copy reads the same series as its source but cannot append to it.
    Path(const Path &) = default;
    ~Path() override;

  public:
    static constexpr std::size_t columns = 4;

    void createHDF5File() override;
    //! Opens group and series; failures only write Debug lines (rows are then zeros).
    void openHDF5File() override;
    void initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;
    int getRows() override { return data.rows(); }
    std::vector<double> getRow(int i) override { return data.row(i, columns); }

    //! Appends one row (time, x, y, z). Allocates nothing.
    template<class Row> void append(const Row &row) {
      auto &serie = data.forAppend("can not append data to an environment object");
      if (row.size() != columns)
        throw std::runtime_error("the dimension does not match");
      double buffer[columns];
      for (std::size_t i = 0; i < columns; ++i)
        buffer[i] = row[i];
      serie.append(buffer, columns);
    }

    std::vector<double> getColor() const { return color; }
    void setColor(double h, double s, double v) { color = {h, s, v}; }
    //! Throws std::runtime_error "the dimension does not match" unless c has 3 values.
    void setColor(const std::vector<double> &c);

  protected:
    DataSeries data;
    std::vector<double> color;
};

}

#endif
