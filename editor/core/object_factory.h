#ifndef JORVAKGUI_CORE_OBJECT_FACTORY_H
#define JORVAKGUI_CORE_OBJECT_FACTORY_H

// The registry of the editor's item and widget classes by qualified XML name. Every
// registrable class T has one static RegObjectFactory<T> in its unit, which registers T
// while the library loads (a failure is collected, never thrown). Per container kind the
// factory keeps the registered classes of that kind sorted by display name in UTF-16 code-unit
// order (ties in registration order). create<Kind> makes the class registered under an
// element's name, the kind's fallback item when none is, and throws std::runtime_error when
// the registered class is not of the kind.

#include "editor/core/export.h"
#include "editor/core/tree_item_data.h"
#include <boost/core/demangle.hpp>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

class QWidget;

namespace JorvakGUI {

class Element;
// The element kinds (core/kinds.h) and the widget kinds (their widget units).
class Group;
class Contour;
class FixedRelativeFrame;
class NodeFrame;
class Object;
class Link;
class Constraint;
class Observer;
class Solver;
class Parameter;
class FunctionWidget;
class GravityFunctionWidget;
class GeneralizedForceLawWidget;
class FrictionForceLawWidget;
class GeneralizedImpactLawWidget;
class FrictionImpactLawWidget;
class TyreModelWidget;
class EnvironmentWidget;
class GLMRRigidBodyWidget;
class GLMRObjectWidget;

//! The fallback item of an element kind (specialised in core/kinds.h).
template<class Kind>
struct FallbackOf;

class JORVAKGUI_EXPORT ObjectFactory {
  public:
    struct Funcs {
        std::function<ObjectFactoryBase *(Element *, QWidget *)> allocate;
        std::function<QString()> getType;
        std::function<Plexary::FQN()> getXMLType;
        std::function<const TypePath &()> getTypePath;
        const std::type_info &type;
    };
    using Kinds = std::vector<const Funcs *>;

    static ObjectFactory *getInstance();

    template<class T> void registerClass();

    //! A new item of kind T for the element, owned by the caller; see the file comment.
    template<class T>
    T *create(const xercesc::DOMElement *element, Element *parent = nullptr, QWidget *widget = nullptr) const;

    //! The registered classes of kind C, sorted by display name.
    template<class C> const Kinds &getAllTypesForContainer() const { return kinds[kindIndex<C>()]; }

    void addErrorMsg(const std::string &msg) { errorMsg += msg + "\n"; }
    std::string getAndClearErrorMsg() {
      std::string msg;
      msg.swap(errorMsg);
      return msg;
    }

    //! The number of registered classes.
    std::size_t size() const { return classes.size(); }
    //! The record registered under that name, or null.
    const Funcs *find(const Plexary::FQN &name) const;

    //! Indices of the twenty kind lists.
    template<class C> static constexpr int kindIndex();
    static constexpr int numberOfKinds = 20;

  private:
    ObjectFactory() = default;
    //! Takes the record; throws when its name is taken. `kindsOf` lists the kinds it joins.
    const Funcs *insert(std::unique_ptr<Funcs> funcs, const std::vector<int> &kindsOf);
    [[noreturn]] static void throwNotOfType(const std::string &kind);
    [[noreturn]] static void throwNoClass(const xercesc::DOMElement *element, const std::string &kind);

    std::map<Plexary::FQN, std::unique_ptr<Funcs>> classes;
    Kinds kinds[numberOfKinds];
    std::string errorMsg;
};

namespace Detail {
template<class... K> struct KindList {};
using AllKinds = KindList<Group, Contour, FixedRelativeFrame, NodeFrame, Object, Link, Constraint, Observer, Solver,
                          Parameter, FunctionWidget, GravityFunctionWidget, GeneralizedForceLawWidget,
                          FrictionForceLawWidget, GeneralizedImpactLawWidget, FrictionImpactLawWidget, TyreModelWidget,
                          EnvironmentWidget, GLMRRigidBodyWidget, GLMRObjectWidget>;
template<class C, class L> struct IndexIn;
template<class C, class... R> struct IndexIn<C, KindList<C, R...>> : std::integral_constant<int, 0> {};
template<class C, class H, class... R>
struct IndexIn<C, KindList<H, R...>> : std::integral_constant<int, 1 + IndexIn<C, KindList<R...>>::value> {};

// Whether Base is complete here and a base of T (kinds whose classes are not declared in a
// unit cannot be bases of a T declared there).
template<class Base, class T, class = void> struct IsKindOf : std::false_type {};
template<class Base, class T>
struct IsKindOf<Base, T, std::void_t<decltype(sizeof(Base))>> : std::is_base_of<Base, T> {};

template<class T, class... K> std::vector<int> kindsOf(KindList<K...>) {
  std::vector<int> result;
  int i = 0;
  ((IsKindOf<K, T>::value ? result.push_back(i++) : void(i++)), ...);
  return result;
}

// The allocator hands T's constructor the arguments it takes.
template<class T> ObjectFactoryBase *allocate(Element *parent, QWidget *widget) {
  if constexpr (std::is_constructible_v<T, Element *, QWidget *>)
    return new T(parent, widget);
  else if constexpr (std::is_constructible_v<T, Element *>)
    return new T(parent);
  else {
    (void)parent;
    (void)widget;
    return new T;
  }
}
}

template<class C> constexpr int ObjectFactory::kindIndex() { return Detail::IndexIn<C, Detail::AllKinds>::value; }

template<class T> void ObjectFactory::registerClass() {
  auto funcs = std::unique_ptr<Funcs>(new Funcs{&Detail::allocate<T>, &T::getTypeStatic, &T::getXMLTypeStatic,
                                                &T::getTypePathStatic, typeid(T)});
  insert(std::move(funcs), Detail::kindsOf<T>(Detail::AllKinds()));
}

template<class T>
T *ObjectFactory::create(const xercesc::DOMElement *element, Element *parent, QWidget *widget) const {
  const Funcs *funcs = find(Plexary::wrapElement(element)->getTagName());
  if (!funcs) {
    if constexpr (std::is_same_v<T, Parameter>)
      throwNoClass(element, boost::core::demangle(typeid(T).name()));
    else
      return new typename FallbackOf<T>::type;
  }
  std::unique_ptr<ObjectFactoryBase> object(funcs->allocate(parent, widget));
  if (auto *t = dynamic_cast<T *>(object.get())) {
    object.release();
    return t;
  }
  throwNotOfType(boost::core::demangle(typeid(T).name()));
}

//! Registers T when constructed (one static object per class); never throws.
template<class T>
class RegObjectFactory {
  public:
    RegObjectFactory() {
      try {
        ObjectFactory::getInstance()->registerClass<T>();
      } catch (const std::exception &ex) {
        ObjectFactory::getInstance()->addErrorMsg(ex.what());
      } catch (...) {
        ObjectFactory::getInstance()->addErrorMsg("Unknown error");
      }
    }
};

}

#endif
