#ifndef KERNEL_CORE_ENVIRONMENT_H
#define KERNEL_CORE_ENVIRONMENT_H

// Environments: data global to one simulated system, given under the system solver's
// "environments" element. The kernel's environment holds the acceleration of gravity and the
// static visualisation objects of the scene; modules derive their own.

#include <memory>
#include <vector>
#include "kernel/export.h"
#include "matrix/atom.h"
#include "matrix/matrices.h"
#include "xmlhelper/dom.h"

namespace Glimra {
class Object;
}

namespace Jorvak {

class JORVAK_EXPORT Environment : virtual public talvix::Atom {
  public:
    //! Reads nothing in the base.
    virtual void initializeUsingXML(xercesc::DOMElement *element);
    ~Environment() override;
};

class JORVAK_EXPORT JorvakEnvironment : public Environment {
  public:
    JorvakEnvironment();
    ~JorvakEnvironment() override;

    //! Every entry finite, as when read: a NaN would first show in a body's state derivative.
    void setAccelerationOfGravity(const talvix::Vec3 &grav_);
    const talvix::Vec3 &getAccelerationOfGravity() const { return grav; }
    //! Appends a static visualisation object; it is shared with the group that shows it.
    void addGlimraObject(const std::shared_ptr<Glimra::Object> &obj) { glimraObject.push_back(obj); }
    //! A copy of the list of static visualisation objects.
    std::vector<std::shared_ptr<Glimra::Object>> getGlimraObjects() const { return glimraObject; }

    //! Reads accelerationOfGravity (required) and the objects of glimraObject (optional).
    void initializeUsingXML(xercesc::DOMElement *element) override;

  protected:
    talvix::Vec3 grav;
    std::vector<std::shared_ptr<Glimra::Object>> glimraObject;
};

}

#endif
