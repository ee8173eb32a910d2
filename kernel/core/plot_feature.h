#ifndef KERNEL_CORE_PLOT_FEATURE_H
#define KERNEL_CORE_PLOT_FEATURE_H

// Plot features: values with static storage, told apart by their address, that decide
// what an element plots and draws. Each value is entered under a qualified XML name into
// one process-wide registry when the library defining it loads, so modules add values of
// their own without a central list.

#include <cstddef>
#include <functional>
#include <iostream>
#include <map>
#include <utility>
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/export.h"
#include "xmlhelper/dom.h"

namespace Jorvak {

//! A plot feature, compared by identity. Each value also has a small number of its own,
//! counted up as values are made, by which a plot-feature table finds it without a search.
class JORVAK_EXPORT PlotFeatureEnum {
  public:
    PlotFeatureEnum();
    PlotFeatureEnum(const PlotFeatureEnum &) = delete;
    PlotFeatureEnum &operator=(const PlotFeatureEnum &) = delete;
    std::size_t number() const { return num; }

  private:
    std::size_t num;
};

//! Hash and equality of references to values that are told apart by their address.
template<class T>
struct IdentityOp {
    std::size_t operator()(const T &e) const { return std::hash<const T *>()(&e); }
    bool operator()(const T &a, const T &b) const { return &a == &b; }
};

using PlotFeatureEnumOp = IdentityOp<PlotFeatureEnum>;

//! Registration object of an enumeration value under a qualified name, and the registry of
//! all values of T in the process. Never throws: registration failures go to the object
//! factory's message buffer, de-registration failures to standard error.
template<class T>
class JORVAK_EXPORT EnumFactory {
  public:
    EnumFactory(const T &value, Plexary::FQN name_);
    ~EnumFactory();
    EnumFactory(const EnumFactory &) = delete;
    EnumFactory &operator=(const EnumFactory &) = delete;

    using Registry = std::map<Plexary::FQN, std::reference_wrapper<const T>>;
    //! The registry of the process; defined once, in libjorvak.
    static Registry &regmap();
    //! The value registered under name; a DOMEvalException located at element otherwise.
    static const T &get(const Plexary::FQN &name, const xercesc::DOMElement *element);

  private:
    Plexary::FQN name;
};

//! Enters value under name; a name that is taken keeps its first value.
template<class T>
JORVAK_EXPORT void registerEnum_internal(const Plexary::FQN &name, const T &value);

extern template class EnumFactory<PlotFeatureEnum>;
extern template void registerEnum_internal<PlotFeatureEnum>(const Plexary::FQN &, const PlotFeatureEnum &);

//! Reads <plotFeature value="prefix:name">true</plotFeature> (and the ForChildren and
//! Recursive forms): the feature and its Boolean.
JORVAK_EXPORT std::pair<std::reference_wrapper<const PlotFeatureEnum>, bool>
getPlotFeatureFromXML(const xercesc::DOMElement *element);

// The kernel's plot features.
extern JORVAK_EXPORT const PlotFeatureEnum plotRecursive;
extern JORVAK_EXPORT const PlotFeatureEnum glimra;
extern JORVAK_EXPORT const PlotFeatureEnum debug;
extern JORVAK_EXPORT const PlotFeatureEnum position;
extern JORVAK_EXPORT const PlotFeatureEnum angle;
extern JORVAK_EXPORT const PlotFeatureEnum velocity;
extern JORVAK_EXPORT const PlotFeatureEnum angularVelocity;
extern JORVAK_EXPORT const PlotFeatureEnum acceleration;
extern JORVAK_EXPORT const PlotFeatureEnum angularAcceleration;
extern JORVAK_EXPORT const PlotFeatureEnum generalizedPosition;
extern JORVAK_EXPORT const PlotFeatureEnum generalizedVelocity;
extern JORVAK_EXPORT const PlotFeatureEnum derivativeOfGeneralizedPosition;
extern JORVAK_EXPORT const PlotFeatureEnum generalizedAcceleration;
extern JORVAK_EXPORT const PlotFeatureEnum generalizedRelativePosition;
extern JORVAK_EXPORT const PlotFeatureEnum generalizedRelativeVelocity;
extern JORVAK_EXPORT const PlotFeatureEnum generalizedForce;
extern JORVAK_EXPORT const PlotFeatureEnum force;
extern JORVAK_EXPORT const PlotFeatureEnum moment;

}

//! Defines a plot-feature value of a library and its registration object, at namespace
//! scope of one source file: JORVAK_DEFINE_PLOTFEATURE(JorvakControl, signal, nsConstant)
//! defines JorvakControl::signal, registered under {nsConstant}signal.
#define JORVAK_DEFINE_PLOTFEATURE(NAMESPACE, VALUE, NS)                                                        \
  namespace NAMESPACE {                                                                                          \
  const Jorvak::PlotFeatureEnum VALUE{};                                                                         \
  }                                                                                                              \
  static Jorvak::EnumFactory<Jorvak::PlotFeatureEnum> plotFeatureRegistration_##VALUE(NAMESPACE::VALUE,      \
                                                                                        (NS) % #VALUE);

#endif
