#ifndef GLIMRA_DYNAMIC_POINT_SET_H
#define GLIMRA_DYNAMIC_POINT_SET_H

#include "visualisation/flexible_body.h"
#include "visualisation/export.h"

namespace Glimra {

//! A flexible body drawn as its vertices (points).
class GLIMRA_EXPORT DynamicPointSet : public FlexibleBody {
    friend class ObjectFactory;

  protected:
    DynamicPointSet();
    DynamicPointSet(const DynamicPointSet &) = default;
    ~DynamicPointSet() override;
};

}

#endif
