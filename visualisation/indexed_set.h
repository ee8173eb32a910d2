#ifndef GLIMRA_INDEXED_SET_H
#define GLIMRA_INDEXED_SET_H

#include <vector>
#include "visualisation/export.h"
#include "visualisation/rigid_body.h"

namespace Glimra {

//! Vertices (rows x, y, z) and an index list over them, as the line and face sets share
//! them; -1 in the list ends a polyline or polygon. Not registered by itself.
class GLIMRA_EXPORT IndexedSet : public RigidBody {
  protected:
    IndexedSet();
    IndexedSet(const IndexedSet &) = default;
    ~IndexedSet() override;

  public:
    //! Reads the rigid body's part, `vertexPositions` and `indices` (1-based in the file, 0
    //! ending a polyline or polygon); both required, "[]" is empty.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes the rigid body's element and the geometry; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    const std::vector<std::vector<double>> &getVertexPositions() const { return vertexPositions; }
    void setVertexPositions(const std::vector<std::vector<double>> &v) { vertexPositions = v; }
    const std::vector<int> &getIndices() const { return indices; }
    void setIndices(const std::vector<int> &i) { indices = i; }

  protected:
    std::vector<std::vector<double>> vertexPositions;
    std::vector<int> indices;
};

}

#endif
