#ifndef CHRONAK_CONTAINER_H
#define CHRONAK_CONTAINER_H

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include "timeseries/exception.h"
#include "timeseries/export.h"

namespace H5 {

// Registry of the open children of a parent, by name; it owns them. Child is the common
// base of the children (Object for the children of groups, Attribute for the attributes of
// objects), Parent the class that derives from this registry and holds the children.
//
// Keys are single names (no "/"), compared byte-wise, so every walk visits the children in
// ascending name order. An entry holds a null pointer only while its child is constructed; a
// failed construction removes it again, and a name already registered is never constructed
// a second time. Children are deleted, in name order, when the registry is destroyed.
//
// A child whose construction fails with an H5::Exception that knows no path ("<unknown>", a
// failed HDF5 call) is reported with the path the child would have had, and, when the parent
// itself is not open, with the parent's account of why (Parent::rethrowForChild).
template <class Child, class Parent> class CHRONAK_EXPORT Container {
public:
  // Creates one child of class T when called with the arguments of T's create constructor
  // that follow parent and name. Holds no resource; use it at once.
  template <class T> class Creator {
  public:
    Creator(Parent *owner_, std::string name_, std::map<std::string, std::unique_ptr<Child>> *childMap_)
        : owner(owner_), name(std::move(name_)), childMap(childMap_) {}

    // Registers the name, constructs T(owner, name, args...) and returns it (owned by the
    // registry). Throws H5::Exception(owner path, "A element of name <name> already exists.")
    // when the name is registered already; a failing constructor leaves no entry.
    template <class... Args> T *operator()(Args &&...args) {
      auto [it, inserted] = childMap->emplace(name, nullptr);
      if (!inserted)
        throw Exception(owner->getPath(), "A element of name " + name + " already exists.");
      try {
        auto child = std::make_unique<T>(owner, name, std::forward<Args>(args)...);
        T *created = child.get();
        it->second = std::move(child);
        return created;
      } catch (...) {
        childMap->erase(name);
        owner->rethrowForChild(name);
      }
    }

  private:
    Parent *owner;
    std::string name;
    std::map<std::string, std::unique_ptr<Child>> *childMap;
  };

  Container() = default;
  Container(const Container &) = delete;
  Container &operator=(const Container &) = delete;

  // Deletes every child in name order (null entries are skipped) and empties the registry.
  ~Container() { clearInNameOrder(); }

  // Opens the child `name` (a single name) as a T with T's open constructor T(0, owner, name),
  // or returns the one registered already. Throws H5::Exception(owner path, "Internal error:
  // must be a relative name, not absolute or a path") for a name with "/" and
  // std::runtime_error("The element <name> if of other type.") when the name is registered
  // under a class that is no T (or still under construction). A failing constructor leaves
  // no entry and its exception passes unchanged. A registered child costs no HDF5 call.
  template <class T> T *openChild(const std::string &name) {
    Parent *owner = static_cast<Parent *>(this);
    if (name.find('/') != std::string::npos)
      throw Exception(owner->getPath(), "Internal error: must be a relative name, not absolute or a path");
    auto [it, inserted] = childMap.emplace(name, nullptr);
    if (!inserted) {
      if (T *existing = dynamic_cast<T *>(it->second.get()))
        return existing;
      throw std::runtime_error("The element " + name + " if of other type.");
    }
    try {
      auto child = std::make_unique<T>(0, owner, name);
      T *opened = child.get();
      it->second = std::move(child);
      return opened;
    } catch (...) {
      childMap.erase(name);
      owner->rethrowForChild(name);
    }
  }

  // The creator of the child `name` (a single name); nothing is tested or entered yet.
  // Throws H5::Exception(owner path, "Internal error: must be a relative name, not absolute
  // or a path") for a name with "/".
  template <class T> Creator<T> createChild(const std::string &name) {
    Parent *owner = static_cast<Parent *>(this);
    if (name.find('/') != std::string::npos)
      throw Exception(owner->getPath(), "Internal error: must be a relative name, not absolute or a path");
    return Creator<T>(owner, name, &childMap);
  }

protected:
  // Deletes every child in name order and empties the registry.
  void clearInNameOrder() {
    for (auto &[childName, child] : childMap)
      child.reset();
    childMap.clear();
  }

  std::map<std::string, std::unique_ptr<Child>> childMap;
};

} // namespace H5

#endif
