#ifndef GLIMRA_DYNAMIC_LINE_SET_H
#define GLIMRA_DYNAMIC_LINE_SET_H

#include <vector>
#include "visualisation/flexible_body.h"
#include "visualisation/export.h"

namespace Glimra {

//! A flexible body drawn as polylines through the vertices of the index list (0-based, -1
//! ends one; the XML child `indices`, required, counts from 1 so that 0 ends one).
class GLIMRA_EXPORT DynamicIndexedLineSet : public FlexibleBody {
    friend class ObjectFactory;

  protected:
    DynamicIndexedLineSet();
    DynamicIndexedLineSet(const DynamicIndexedLineSet &) = default;
    ~DynamicIndexedLineSet() override;

  public:
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Adds `indices` after numberOfVertexPositions; returns the body's element.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    const std::vector<int> &getIndices() const { return indices; }
    void setIndices(const std::vector<int> &indices_) { indices = indices_; }

  protected:
    std::vector<int> indices;
};

}

#endif
