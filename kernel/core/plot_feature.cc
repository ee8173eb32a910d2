/*
 * Builds the process-wide table from qualified XML names to plot-feature values and reads a
 * feature with its Boolean from an XML element. Each definition at the end makes a value, which
 * draws its number, and then a registration object, whose constructor enters the value and whose
 * destructor erases the name. The XML reader looks names up in that same table, so a feature is
 * found only while its registration object lives.
 */
#include "kernel/core/plot_feature.h"
#include <atomic>
#include <stdexcept>

using namespace std;

namespace Jorvak {

PlotFeatureEnum::PlotFeatureEnum() {
  // Relaxed order is enough: the numbers must only differ, and they order no other memory. The
  // first value made gets 0, the next 1.
  static atomic<size_t> next{0};
  num = next.fetch_add(1, memory_order_relaxed);
}

template<class T>
EnumFactory<T>::EnumFactory(const T &value, Plexary::FQN name_) : name(std::move(name_)) {
  // Registration objects are built during static initialisation, where an escaping exception would
  // end the program.
  try {
    registerEnum_internal<T>(name, value);
  } catch (const exception &ex) {
    ObjectFactory::addErrorMsg(ex.what());
  } catch (...) {
    ObjectFactory::addErrorMsg("Unknown error");
  }
}

template<class T>
EnumFactory<T>::~EnumFactory() {
  try {
    regmap().erase(name);
  } catch (const exception &ex) {
    cerr << ex.what() << endl;
  } catch (...) {
    cerr << "Unknown error" << endl;
  }
}

template<class T>
typename EnumFactory<T>::Registry &EnumFactory<T>::regmap() {
  // Built on first use, so registration works whichever source file is initialised first. That
  // first use lies inside a registration constructor, so the map is destroyed after that object.
  static Registry registry;
  return registry;
}

template<class T>
const T &EnumFactory<T>::get(const Plexary::FQN &name, const xercesc::DOMElement *element) {
  auto it = regmap().find(name);
  if (it == regmap().end())
    throw Plexary::DOMEvalException("No enumeration value named {" + name.first + "}" + name.second + " registred",
                                    element);
  return it->second;
}

template<class T>
void registerEnum_internal(const Plexary::FQN &name, const T &value) {
  // The map keeps a reference, not a copy, so value must outlive its entry.
  EnumFactory<T>::regmap().emplace(name, cref(value));
}

template class EnumFactory<PlotFeatureEnum>;
template void registerEnum_internal<PlotFeatureEnum>(const Plexary::FQN &, const PlotFeatureEnum &);

pair<reference_wrapper<const PlotFeatureEnum>, bool> getPlotFeatureFromXML(const xercesc::DOMElement *element) {
  auto e = Plexary::wrapElement(element);
  const PlotFeatureEnum &feature = EnumFactory<PlotFeatureEnum>::get(e->getAttributeQName("value"), element);
  bool value;
  // Only the conversion needs rewrapping, to gain the element as its location; a failed lookup
  // above carries it already.
  try {
    value = boost::lexical_cast<bool>(Plexary::Detail::textOf(e->getFirstTextChild()));
  } catch (const exception &ex) {
    throw Plexary::DOMEvalException(ex.what(), element);
  }
  return {cref(feature), value};
}

}

// The kernel's plot features, in the order in which the kernel registers them.
JORVAK_DEFINE_PLOTFEATURE(Jorvak, plotRecursive, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, glimra, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, debug, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, position, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, angle, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, velocity, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, angularVelocity, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, acceleration, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, angularAcceleration, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, generalizedPosition, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, generalizedVelocity, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, derivativeOfGeneralizedPosition, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, generalizedAcceleration, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, generalizedRelativePosition, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, generalizedRelativeVelocity, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, generalizedForce, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, force, Jorvak::jorvakNamespace)
JORVAK_DEFINE_PLOTFEATURE(Jorvak, moment, Jorvak::jorvakNamespace)
