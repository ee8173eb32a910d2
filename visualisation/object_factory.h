#ifndef GLIMRA_OBJECT_FACTORY_H
#define GLIMRA_OBJECT_FACTORY_H

// The object factory: creates visualisation objects by class, from an element of a
// visualisation file (by its qualified name) and as copies of objects of any registered
// class. The tables are filled while the library loads (object_factory.cc lists every
// registered class) and only read afterwards.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <xercesc/dom/DOMElement.hpp>
#include "visualisation/object.h"
#include "visualisation/export.h"
#include "xmlhelper/dom.h"

namespace Glimra {

class GLIMRA_EXPORT ObjectFactory {
  public:
    using CreateFunction = std::shared_ptr<Object> (*)();
    using CopyFunction = std::shared_ptr<Object> (*)(const std::shared_ptr<Object> &);
    using NameTable = std::multimap<Plexary::FQN, CreateFunction>;
    using CopyTable = std::map<std::type_index, CopyFunction>;

    //! The one factory of the process (made on first use; thread-safe).
    static ObjectFactory &instance();

    //! Adds (name, f) to the name table unless this very pair is there; entries of one name
    //! keep their registration order.
    static void registerXMLNamePrivate(const Plexary::FQN &name, CreateFunction f);
    //! Adds the copy function of a class; an existing entry of the class stays.
    static void registerCopyPrivate(const std::type_info &type, CopyFunction f);
    //! Appends the message and "\n" to the collected registration errors.
    static void addErrorMsg(const std::string &message);
    //! The collected registration errors; empties them.
    static std::string getAndClearErrorMsg();

    const NameTable &getNameTable() const { return nameTable; }
    const CopyTable &getCopyTable() const { return copyTable; }

    //! A new T with its defaults (no table is consulted).
    template<class T> static std::shared_ptr<T> create() { return std::shared_ptr<T>(new T, &deleter<T>); }

    //! A new object of the first class registered under the element's qualified name that
    //! is a T (not yet initialised from the element); empty for a null element. Throws
    //! std::runtime_error "No class named <tag> found which is of type <T>." otherwise.
    template<class T> static std::shared_ptr<T> create(const xercesc::DOMElement *element) {
      if (!element)
        return {};
      auto range = instance().nameTable.equal_range(Plexary::wrapElement(element)->getTagName());
      for (auto it = range.first; it != range.second; ++it) {
        std::shared_ptr<Object> object = it->second();
        if (auto t = std::dynamic_pointer_cast<T>(object))
          return t;
      }
      throw std::runtime_error("No class named " + (Plexary::X() % element->getTagName()) + " found which is of type " +
                               Detail::typeName(typeid(T)) + ".");
    }

    //! A copy of `source`, of its dynamic class; empty for an empty source. Throws
    //! std::runtime_error "No class type <type> found in ObjectFactory." for an unregistered class.
    template<class T> static std::shared_ptr<T> create(const std::shared_ptr<T> &source) {
      if (!source)
        return {};
      std::shared_ptr<Object> object = source;
      CopyFunction f = findCopyFunction(typeid(*object));
      return std::static_pointer_cast<T>(f(object));
    }

    //! The creation function of T.
    template<class T> static std::shared_ptr<Object> defaultCTor() {
      return std::shared_ptr<Object>(new T, &deleter<T>);
    }
    //! The copy function of T (the source's dynamic class is T).
    template<class T> static std::shared_ptr<Object> copyCTor(const std::shared_ptr<Object> &source) {
      auto keep = std::static_pointer_cast<T>(source);
      return std::shared_ptr<Object>(new T(*keep), &deleter<T>);
    }
    //! Deletes an object through its virtual destructor; nothing for null.
    template<class T> static void deleter(T *object) { delete object; }

  private:
    ObjectFactory() = default;
    static CopyFunction findCopyFunction(const std::type_info &type);

    NameTable nameTable;
    CopyTable copyTable;
    static std::string errorMsg;
};

//! Registers T under `name` while the library loads; failures go to the collected
//! registration errors, nothing is thrown.
template<class T> class ObjectFactoryRegisterXMLNameHelper {
  public:
    ObjectFactoryRegisterXMLNameHelper(const Plexary::FQN &name) noexcept {
      try {
        ObjectFactory::registerXMLNamePrivate(name, &ObjectFactory::defaultCTor<T>);
        ObjectFactory::registerCopyPrivate(typeid(T), &ObjectFactory::copyCTor<T>);
      } catch (const std::exception &ex) {
        ObjectFactory::addErrorMsg(ex.what());
      } catch (...) {
        ObjectFactory::addErrorMsg("Unknown error");
      }
    }
};

}

#endif
