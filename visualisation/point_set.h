#ifndef GLIMRA_POINT_SET_H
#define GLIMRA_POINT_SET_H

#include <vector>
#include "visualisation/export.h"
#include "visualisation/rigid_body.h"

namespace Glimra {

//! A cloud of points (one row x, y, z per vertex) moving as one rigid body.
class GLIMRA_EXPORT PointSet : public RigidBody {
    friend class ObjectFactory;

  protected:
    PointSet();
    PointSet(const PointSet &) = default;
    ~PointSet() override;

  public:
    //! Reads the rigid body's part, `vertexPositions`; both required, "[]" is empty.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes the rigid body's element and the geometry; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    const std::vector<std::vector<double>> &getVertexPositions() const { return vertexPositions; }
    void setVertexPositions(const std::vector<std::vector<double>> &v) { vertexPositions = v; }

  protected:
    std::vector<std::vector<double>> vertexPositions;
};

}

#endif
