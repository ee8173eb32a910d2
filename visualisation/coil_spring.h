#ifndef GLIMRA_COIL_SPRING_H
#define GLIMRA_COIL_SPRING_H

// A helical spring between two moving points: each row holds the start and the end point.

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>
#include "visualisation/data_series.h"
#include "visualisation/export.h"
#include "visualisation/dynamic_colored_body.h"

namespace Glimra {

class GLIMRA_EXPORT CoilSpring : public DynamicColoredBody {
    friend class ObjectFactory;

  protected:
    CoilSpring();
    //! The copy reads the same series as its source but cannot append to it.
    CoilSpring(const CoilSpring &) = default;
    ~CoilSpring() override;

  public:
    enum Type { tube = 0, scaledTube = 1, polyline = 2 };
    static constexpr std::size_t columns = 8;

    //! Creates the body's group and the series "data" of 8 columns labelled Time,
    //! fromPoint x/y/z, toPoint x/y/z, color.
    void createHDF5File() override;
    void openHDF5File() override;
    //! Reads type (optional, quoted), numberOfCoils and springRadius (required),
    //! crossSectionRadius, nominalLength, scaleFactor (optional).
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;
    int getRows() override { return data.rows(); }
    std::vector<double> getRow(int i) override { return data.row(i, columns); }

    //! Appends one row (time, from point, to point, color); a dynamic colour replaces the
    //! colour column. Throws std::runtime_error "can not append data to an environement
    //! object" without series and "the dimension does not match" for another length.
    void append(const std::vector<double> &row) {
      data.appendColored<columns>("can not append data to an environement object", row, dynamicColor);
    }

    void setSpringRadius(double r) { springRadius = r; }
    double getSpringRadius() const { return springRadius; }
    void setCrossSectionRadius(double r) { crossSectionRadius = r; }
    double getCrossSectionRadius() const { return crossSectionRadius; }
    void setScaleFactor(double s) { scaleFactor = s; }
    double getScaleFactor() const { return scaleFactor; }
    void setNumberOfCoils(double n) { numberOfCoils = n; }
    double getNumberOfCoils() const { return numberOfCoils; }
    void setNominalLength(double l) { nominalLength = l; }
    double getNominalLength() const { return nominalLength; }
    void setType(Type t) { type = t; }
    Type getType() const { return type; }

  protected:
    DataSeries data;
    double springRadius{1};
    double crossSectionRadius{-1};
    double scaleFactor{1};
    double numberOfCoils{3};
    double nominalLength{-1};
    Type type{tube};
};

}

#endif
