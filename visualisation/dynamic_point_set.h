#ifndef GLIMRA_DYNAMIC_POINT_SET_H
#define GLIMRA_DYNAMIC_POINT_SET_H

#include "visualisation/flexible_body.h"

namespace Glimra {

//! A flexible body drawn as its vertices (points).
class DynamicPointSet : public FlexibleBody {
    friend class ObjectFactory;

  protected:
    DynamicPointSet();
    DynamicPointSet(const DynamicPointSet &) = default;
    ~DynamicPointSet() override;
};

}

#endif
