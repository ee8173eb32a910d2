#ifndef KERNEL_CORE_NAMESPACED_XML_H
#define KERNEL_CORE_NAMESPACED_XML_H

// Reading the children of an element in one vocabulary (the namespace `ns`); every failure
// is located at the element read. A module binds it to its namespace once:
//   using Xml = Jorvak::NamespacedXml<myNamespace>;
// and reads with Xml::required(e, "name"), Xml::optionalValue(e, "name", v), ...

#include <string>
#include <vector>

#include "kernel/core/admissible.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "xmlhelper/dom.h"

namespace Jorvak {

template <const Plexary::NamespaceURI &ns>
struct NamespacedXml {
  //! The first child `name`, or null.
  static xercesc::DOMElement *child(xercesc::DOMElement *element, const char *name) {
    return Plexary::wrapElement(element)->getFirstElementChildNamed(ns % name);
  }

  //! The child `name`; an error located at element naming it when it is missing.
  static xercesc::DOMElement *required(xercesc::DOMElement *element, const char *name) {
    return getRequiredChild(element, ns % name);
  }

  //! The required child `name` as a double checked by its range (admissible.h), refused at the
  //! child: ≥ lower, > lower, within [lower, upper].
  static double requiredAtLeast(xercesc::DOMElement *element, const char *name, double lower) {
    return readAtLeast(required(element, name), lower);
  }
  static double requiredAbove(xercesc::DOMElement *element, const char *name, double lower) {
    return readAbove(required(element, name), lower);
  }
  static double requiredWithin(xercesc::DOMElement *element, const char *name, double lower, double upper) {
    return readWithin(required(element, name), lower, upper);
  }

  //! The required child `name` as an int checked by its range: ≥ lower, within [lower, upper].
  static int requiredIntegerAtLeast(xercesc::DOMElement *element, const char *name, long lower) {
    return readIntegerAtLeast(required(element, name), lower);
  }
  static int requiredIntegerWithin(xercesc::DOMElement *element, const char *name, long lower, long upper) {
    return readIntegerWithin(required(element, name), lower, upper);
  }

  //! The same for an optional child, read into value (unchanged when the child is absent).
  static void optionalAtLeast(xercesc::DOMElement *element, const char *name, double lower, double &value) {
    if (auto *e = child(element, name))
      value = readAtLeast(e, lower);
  }
  static void optionalAbove(xercesc::DOMElement *element, const char *name, double lower, double &value) {
    if (auto *e = child(element, name))
      value = readAbove(e, lower);
  }
  static void optionalWithin(xercesc::DOMElement *element, const char *name, double lower, double upper,
                             double &value) {
    if (auto *e = child(element, name))
      value = readWithin(e, lower, upper);
  }
  static void optionalIntegerAtLeast(xercesc::DOMElement *element, const char *name, long lower, int &value) {
    if (auto *e = child(element, name))
      value = readIntegerAtLeast(e, lower);
  }

  //! Whether e is the element `name` of the vocabulary.
  static bool isNamed(const xercesc::DOMElement *e, const char *name) {
    return Plexary::wrapElement(e)->getTagName() == ns % name;
  }

  //! The attribute `attr` of e, empty when it is absent.
  static std::string attribute(xercesc::DOMElement *e, const char *attr) {
    auto w = Plexary::wrapElement(e);
    return w->hasAttribute(attr) ? w->getAttribute(attr) : std::string();
  }

  //! The attribute `ref` of the child `name` (required: the missing child is an error).
  static std::string requiredRef(xercesc::DOMElement *element, const char *name) {
    return Plexary::wrapElement(required(element, name))->getAttribute("ref");
  }

  //! The attribute `ref` of the child `name`, empty when the child is absent.
  static std::string optionalRef(xercesc::DOMElement *element, const char *name) {
    auto *e = child(element, name);
    return e ? Plexary::wrapElement(e)->getAttribute("ref") : std::string();
  }

  //! The `ref` attributes of the child `name` and of the siblings of that name right after it.
  static std::vector<std::string> refList(xercesc::DOMElement *element, const char *name) {
    std::vector<std::string> refs;
    for (auto *e = child(element, name); e && Plexary::wrapElement(e)->getTagName() == ns % name;
         e = e->getNextElementSibling())
      refs.push_back(Plexary::wrapElement(e)->getAttribute("ref"));
    return refs;
  }

  //! The text of the child `name` as a T; `value` unchanged when the child is absent.
  template <class T>
  static void optionalValue(xercesc::DOMElement *element, const char *name, T &value) {
    if (auto *e = child(element, name)) value = Plexary::wrapElement(e)->getText<T>();
  }

  template <class T>
  static T requiredValue(xercesc::DOMElement *element, const char *name) {
    return Plexary::wrapElement(required(element, name))->getText<T>();
  }

  //! A one-based number child (default 1) stored counted from 0; numbers below 1, or above
  //! `largest` when it is positive, are refused at the child.
  static int optionalNumber(xercesc::DOMElement *element, const char *name, int largest = 0) {
    auto *e = child(element, name);
    if (!e) return 0;
    const int n = largest > 0 ? readIntegerWithin(e, 1, largest) : readIntegerAtLeast(e, 1);
    return n - 1;
  }

  //! The object the factory makes of the one element child of the function child e.
  template <class T>
  static T *function(xercesc::DOMElement *e) {
    auto *f = e->getFirstElementChild();
    if (!f) throw Plexary::DOMEvalException("A function element is expected here.", e);
    return ObjectFactory::createAndInit<T>(f);
  }

  //! The object the factory makes of the first element inside e (a law, a function, ...).
  template <class T>
  static T *createFrom(xercesc::DOMElement *e) {
    auto *f = e->getFirstElementChild();
    if (!f) throw Plexary::DOMEvalException("An element is expected inside here.", e);
    return ObjectFactory::createAndInit<T>(f);
  }

  //! The object the factory makes of the first element inside the required child `name`.
  template <class T>
  static T *createRequired(xercesc::DOMElement *element, const char *name) {
    auto *e = required(element, name);
    auto *f = e->getFirstElementChild();
    if (!f) throw Plexary::DOMEvalException(std::string("A function element is expected inside '") + name + "'.", e);
    return ObjectFactory::createAndInit<T>(f);
  }

  template <class T>
  static T *createOptional(xercesc::DOMElement *element, const char *name) {
    return child(element, name) ? createRequired<T>(element, name) : nullptr;
  }
};

} // namespace Jorvak

#endif
