#ifndef GLIMRA_GRID_H
#define GLIMRA_GRID_H

#include "visualisation/rigid_body.h"
#include "visualisation/export.h"

namespace Glimra {

//! A rectangular grid of lines in the local x-y plane, centred on the origin: `nx` lines
//! parallel to y over the extent `xSize`, `ny` lines parallel to x over `ySize`.
class GLIMRA_EXPORT Grid : public RigidBody {
    friend class ObjectFactory;

  protected:
    Grid();
    Grid(const Grid &) = default;
    ~Grid() override;

  public:
    //! Reads the rigid body's part and `xSize`, `ySize`, `nx`, `ny` (all required). The
    //! counts are unsigned decimal numbers with an optional "+"; any other text (a
    //! fraction, blanks, a minus sign, more than 32 bits) is a Plexary::DOMEvalException at
    //! the count's element.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes the rigid body's element and the four parameters; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    double getXSize() const { return xSize; }
    void setXSize(double v) { xSize = v; }
    double getYSize() const { return ySize; }
    void setYSize(double v) { ySize = v; }
    unsigned int getXNumber() const { return nx; }
    void setXNumber(unsigned int n) { nx = n; }
    unsigned int getYNumber() const { return ny; }
    void setYNumber(unsigned int n) { ny = n; }

  protected:
    double xSize{1};
    double ySize{1};
    unsigned int nx{10};
    unsigned int ny{10};
};

}

#endif
