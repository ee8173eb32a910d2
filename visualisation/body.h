#ifndef GLIMRA_BODY_H
#define GLIMRA_BODY_H

// Base of every visualisation object with time-dependent data: the drawing settings all
// bodies share, the body's own group in the data file and the row access of readers.

#include <string>
#include <vector>
#include "visualisation/object.h"
#include "visualisation/export.h"

namespace Glimra {

class GLIMRA_EXPORT Body : public Object {
  protected:
    Body();
    Body(const Body &) = default;
    ~Body() override;

  public:
    enum DrawStyle { filled = 0, lines = 1, points = 2 };

    //! Creates the body's group (named after it) in the parent's data group. Throws
    //! H5::Exception "A element of name <name> already exists." when it exists.
    void createHDF5File() override;
    //! Opens the body's group; a missing group is no error (a Debug line, no data group).
    void openHDF5File() override;
    //! Reads the object's and the body's attributes. pointSize and lineWidth are read like
    //! std::stod (std::invalid_argument / std::out_of_range pass out).
    void initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    //! The number of data rows (0 without data).
    virtual int getRows() = 0;
    //! Row i with every column of the class (zeros without data or outside the rows).
    virtual std::vector<double> getRow(int i) = 0;

    bool getOutLine() const { return outLine == "true"; }
    void setOutLine(bool o) { outLine = o ? "true" : "false"; }
    bool getShilouetteEdge() const { return shilouetteEdge == "true"; }
    void setShilouetteEdge(bool s) { shilouetteEdge = s ? "true" : "false"; }
    DrawStyle getDrawMethod() const { return drawMethod; }
    void setDrawMethod(DrawStyle d) { drawMethod = d; }
    double getPointSize() const { return pointSize; }
    void setPointSize(double p) { pointSize = p; }
    double getLineWidth() const { return lineWidth; }
    void setLineWidth(double l) { lineWidth = l; }

  protected:
    std::string outLine;
    std::string shilouetteEdge;
    DrawStyle drawMethod{filled};
    double pointSize{0};
    double lineWidth{0};
};

}

#endif
