#ifndef KERNEL_CORE_OBJECT_FACTORY_H
#define KERNEL_CORE_OBJECT_FACTORY_H

// The process-wide object factory: classes register under the qualified XML name of their
// element when their library is loaded; createAndInit makes, for an element, an object of
// a wanted base type by trying every class registered under the element's name.

#include <iostream>
#include <list>
#include <map>
#include <string>
#include <typeinfo>
#include <utility>
#include "kernel/core/dom_eval_exception_stack.h"
#include "kernel/core/type_name.h"
#include "kernel/export.h"
#include "matrix/atom.h"
#include "xmlhelper/dom.h"

namespace Jorvak {

//! Makes new objects of one class.
class JORVAK_EXPORT AllocateBase {
  public:
    virtual ~AllocateBase();
    //! A new object; the caller owns it.
    virtual talvix::Atom *operator()() const = 0;
    //! Whether other allocates the same class.
    virtual bool isEqual(const AllocateBase &other) const = 0;
};

template<class T>
class Allocate : public AllocateBase {
  public:
    talvix::Atom *operator()() const override { return new T; }
    bool isEqual(const AllocateBase &other) const override { return typeid(*this) == typeid(other); }
};

//! Frees objects made by an allocator, in the library that registered the class.
class JORVAK_EXPORT DeallocateBase {
  public:
    virtual ~DeallocateBase();
    virtual void operator()(talvix::Atom *obj) const = 0;
};

class Deallocate : public DeallocateBase {
  public:
    void operator()(talvix::Atom *obj) const override { delete obj; }
};

class JORVAK_EXPORT ObjectFactory {
  public:
    ObjectFactory(const ObjectFactory &) = delete;
    ObjectFactory &operator=(const ObjectFactory &) = delete;

    //! Appends the class of the allocator under name; the factory owns both objects from
    //! here on (also when it refuses them). A class registered twice under one name raises
    //! std::runtime_error.
    static void registerClass_internal(const Plexary::FQN &name, const AllocateBase *alloc,
                                       const DeallocateBase *dealloc);
    //! Removes the registration of the probe's class under name and deletes the probe.
    static void deregisterClass_internal(const Plexary::FQN &name, const AllocateBase *alloc);

    //! A new object of a class registered under the element's name that is a T and has
    //! read the element; the caller owns it. Otherwise a DOMEvalExceptionStack with the
    //! failure of every candidate (or a DOMEvalException for an unregistered name).
    template<class T>
    static T *createAndInit(const xercesc::DOMElement *element) {
      return dynamic_cast<T *>(create(element, typeid(T), &castAndInit<T>));
    }

    //! Registration failures are never thrown (they happen while a library loads): they are
    //! collected here, one line each, and read once after the modules are loaded.
    static void addErrorMsg(const std::string &msg);
    static std::string getAndClearErrorMsg();

    //! XML local name of a class name: template arguments and namespace qualification go.
    static std::string fixXMLLocalName(std::string name);

  private:
    ObjectFactory() = default;
    ~ObjectFactory();
    static ObjectFactory &instance();

    using CastAndInit = bool (*)(talvix::Atom *, xercesc::DOMElement *);
    template<class T>
    static bool castAndInit(talvix::Atom *obj, xercesc::DOMElement *element) {
      auto *t = dynamic_cast<T *>(obj);
      if (!t)
        return false;
      t->initializeUsingXML(element);
      return true;
    }
    //! The names of the wanted type and of the candidates are made only for a failure.
    static talvix::Atom *create(const xercesc::DOMElement *element, const std::type_info &wantedType,
                                CastAndInit castAndInit);

    using Candidates = std::list<std::pair<const AllocateBase *, const DeallocateBase *>>;
    std::map<Plexary::FQN, Candidates> registeredType;
};

inline void registerClass_internal(const Plexary::FQN &name, const AllocateBase *alloc,
                                   const DeallocateBase *dealloc) {
  ObjectFactory::registerClass_internal(name, alloc, dealloc);
}

inline void deregisterClass_internal(const Plexary::FQN &name, const AllocateBase *alloc) {
  ObjectFactory::deregisterClass_internal(name, alloc);
}

inline std::string fixXMLLocalName(std::string name) { return ObjectFactory::fixXMLLocalName(std::move(name)); }

//! One per registrable class, at namespace scope in the class's source file: registers the
//! class while its library loads and removes it when the library unloads. Never throws.
template<class T>
class ObjectFactoryRegisterClassHelper {
  public:
    explicit ObjectFactoryRegisterClassHelper(Plexary::FQN name_) : name(std::move(name_)) {
      try {
        ObjectFactory::registerClass_internal(name, new Allocate<T>(), new Deallocate());
      } catch (const std::exception &ex) {
        ObjectFactory::addErrorMsg(ex.what());
      } catch (...) {
        ObjectFactory::addErrorMsg("Unknown error");
      }
    }
    ~ObjectFactoryRegisterClassHelper() {
      try {
        ObjectFactory::deregisterClass_internal(name, new Allocate<T>());
      } catch (const std::exception &ex) {
        std::cerr << ex.what() << std::endl;
      } catch (...) {
        std::cerr << "Unknown error" << std::endl;
      }
    }
    ObjectFactoryRegisterClassHelper(const ObjectFactoryRegisterClassHelper &) = delete;
    ObjectFactoryRegisterClassHelper &operator=(const ObjectFactoryRegisterClassHelper &) = delete;

  private:
    Plexary::FQN name;
};

}

#define JORVAK_OBJECTFACTORY_CONCAT2(a, b) a##b
#define JORVAK_OBJECTFACTORY_CONCAT(a, b) JORVAK_OBJECTFACTORY_CONCAT2(a, b)

//! Registers a class under the local name made of its name as written (template arguments
//! may hold commas): JORVAK_OBJECTFACTORY_REGISTERCLASS(Jorvak::jorvakNamespace, Group)
#define JORVAK_OBJECTFACTORY_REGISTERCLASS(NS, ...)                                                            \
  static Jorvak::ObjectFactoryRegisterClassHelper<__VA_ARGS__> JORVAK_OBJECTFACTORY_CONCAT(                   \
    objectFactoryRegistration_, __LINE__)((NS) % Jorvak::fixXMLLocalName(#__VA_ARGS__));

//! Registers a class under an explicit local name.
#define JORVAK_OBJECTFACTORY_REGISTERCLASSWITHNAME(NS, LOCALNAME, ...)                                         \
  static Jorvak::ObjectFactoryRegisterClassHelper<__VA_ARGS__> JORVAK_OBJECTFACTORY_CONCAT(                   \
    objectFactoryRegistration_, __LINE__)((NS) % (LOCALNAME));

#endif
