#ifndef KERNEL_CORE_ELEMENT_H
#define KERNEL_CORE_ELEMENT_H

// Jorvak::Element, the base of every model element: name, parent and path in the model
// tree, resolution of paths, the kernel error, plot features, the element's group and time
// series in the plot file, and the common part of XML reading and staged initialisation.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>
#include "kernel/core/jorvak_error.h"
#include "kernel/core/plot_feature.h"
#include "kernel/export.h"
#include "matrix/atom.h"
#include "xmlhelper/dom.h"

namespace H5 {
class GroupBase;
template<class T> class VectorSerie;
}

namespace Glimra {
class Group;
}

namespace Jorvak {

class DynamicSystemSolver;
class FlatForm;
struct ReferenceRecord;
class Graph;
class Frame;

//! A flag of the configuration handed down with every initialisation stage; values are
//! distinct static objects told apart by identity.
class JORVAK_EXPORT InitConfigEnum {
  public:
    InitConfigEnum() = default;
    InitConfigEnum(const InitConfigEnum &) = delete;
    InitConfigEnum &operator=(const InitConfigEnum &) = delete;
};

using InitConfigEnumOp = IdentityOp<InitConfigEnum>;

//! The configuration of a stage; the system solver starts every stage with an empty set.
using InitConfigSet = std::unordered_set<std::reference_wrapper<const InitConfigEnum>, InitConfigEnumOp,
                                         InitConfigEnumOp>;

//! Added by function objects to the set they hand to the functions inside them.
extern JORVAK_EXPORT const InitConfigEnum noDer;
extern JORVAK_EXPORT const InitConfigEnum noDerDer;

//! The plot features of an element, keyed by the feature's identity. The subscript inserts
//! a missing feature as off. Every plot row asks for several features of every element: the
//! entries (in the order they came) are found through a table indexed by the feature's number.
class PlotFeatureMap {
  public:
    using value_type = std::pair<std::reference_wrapper<const PlotFeatureEnum>, bool>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    bool &operator[](const PlotFeatureEnum &pf) {
      std::size_t k = at(pf);
      return k ? entries[k - 1].second : add(pf, false).second;
    }
    //! Adds the feature unless present; the entry and whether it was added.
    std::pair<iterator, bool> emplace(const PlotFeatureEnum &pf, bool value) {
      std::size_t k = at(pf);
      if (k)
        return {entries.begin() + static_cast<std::ptrdiff_t>(k - 1), false};
      add(pf, value);
      return {entries.end() - 1, true};
    }
    iterator find(const PlotFeatureEnum &pf) {
      std::size_t k = at(pf);
      return k ? entries.begin() + static_cast<std::ptrdiff_t>(k - 1) : entries.end();
    }
    const_iterator find(const PlotFeatureEnum &pf) const {
      std::size_t k = at(pf);
      return k ? entries.begin() + static_cast<std::ptrdiff_t>(k - 1) : entries.end();
    }
    std::size_t count(const PlotFeatureEnum &pf) const { return at(pf) ? 1 : 0; }
    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    //! Adds every feature of `given` that this table lacks, in given's order: where this
    //! table has none, it becomes given's copy, in storage of its size (every element of a
    //! model takes its parent's table: a chain of 10^4 rods grew its tables by doubling to
    //! several times their size).
    void inherit(const PlotFeatureMap &given) {
      if (entries.empty()) {
        entries = given.entries;
        place = given.place;
        return;
      }
      entries.reserve(entries.size() + given.entries.size());
      for (const auto &[feature, value] : given.entries)
        emplace(feature, value);
    }

  private:
    // The entry's place + 1; 0 when the feature has none.
    std::size_t at(const PlotFeatureEnum &pf) const {
      std::size_t n = pf.number();
      return n < place.size() ? place[n] : 0;
    }
    value_type &add(const PlotFeatureEnum &pf, bool value) {
      std::size_t n = pf.number();
      if (n >= place.size())
        place.resize(n + 1, 0);
      entries.emplace_back(std::cref(pf), value);
      place[n] = static_cast<Place>(entries.size());
      return entries.back();
    }

    // A table holds each feature once: its places count no further than the features the
    // process made (some tens), and every element holds two tables as long as the highest
    // number among them.
    using Place = std::uint16_t;
    std::vector<value_type> entries;
    std::vector<Place> place;
};

//! The value of a plot attribute: none, int, double, string, int vector, double vector, or
//! a matrix given by rows.
using PlotAttributeValue = std::variant<std::monostate, int, double, std::string, std::vector<int>,
                                        std::vector<double>, std::vector<std::vector<double>>>;

class JORVAK_EXPORT Element : virtual public talvix::Atom {
  public:
    enum InitStage {
      resolveStringRef = 0,
      preInit,
      plotting,
      unknownStage,
    };

    explicit Element(const std::string &name_);
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;
    ~Element() override;

    //! Stores the solver; containers hand it on to their children.
    virtual void setDynamicSystemSolver(DynamicSystemSolver *sys) { dynamicSystemSolver = sys; }

    //! Appends the row collected in plotVector, the time in front, to the series "data".
    //! Whether there is a series and which parts a row holds are fixed by the plotting
    //! stage: a row asks no feature table and allocates nothing.
    virtual void plot();
    virtual void plotAtSpecialEvent() {}

    //! The element part of an initialisation stage.
    virtual void init(InitStage stage, const InitConfigSet &config);

    //! Creates the element's group in the parent's plot group with its "Description".
    virtual void createPlotGroup();
    virtual H5::GroupBase *getFramesPlotGroup() { return nullptr; }
    virtual H5::GroupBase *getContoursPlotGroup() { return nullptr; }
    virtual H5::GroupBase *getGroupsPlotGroup() { return nullptr; }
    virtual H5::GroupBase *getObjectsPlotGroup() { return nullptr; }
    virtual H5::GroupBase *getLinksPlotGroup() { return nullptr; }
    virtual H5::GroupBase *getConstraintsPlotGroup() { return nullptr; }
    virtual H5::GroupBase *getObserversPlotGroup() { return nullptr; }

    virtual void setPlotFeature(const PlotFeatureEnum &pf, bool value) { plotFeature[pf] = value; }

    //! Reads the name, the location record, the plot features and plot attributes.
    virtual void initializeUsingXML(xercesc::DOMElement *element);

    //! The child of kind container (the Kind of a path step) named name.
    virtual Element *getChildByContainerAndName(const std::string &container, const std::string &name) const;

    virtual std::shared_ptr<Glimra::Group> getGlimraGrp();
    virtual std::shared_ptr<Glimra::Group> getFramesGlimraGrp();
    virtual std::shared_ptr<Glimra::Group> getContoursGlimraGrp();
    virtual std::shared_ptr<Glimra::Group> getGroupsGlimraGrp();
    virtual std::shared_ptr<Glimra::Group> getObjectsGlimraGrp();
    virtual std::shared_ptr<Glimra::Group> getLinksGlimraGrp();
    virtual std::shared_ptr<Glimra::Group> getConstraintsGlimraGrp();
    virtual std::shared_ptr<Glimra::Group> getObserversGlimraGrp();

    virtual Element *getParent() { return parent; }
    virtual const Element *getParent() const { return parent; }
    virtual void setParent(Element *parent_) { parent = parent_; }

    // Called by a frame of this element when the quantity of the frame is out of date.
    virtual void updatePositions(Frame *) {}
    virtual void updateVelocities(Frame *) {}
    virtual void updateAccelerations(Frame *) {}
    virtual void updateJacobians(Frame *, int) {}
    virtual void updateGyroscopicAccelerations(Frame *) {}

    //! Marks cached values out of date; runs at every new time and state.
    virtual void resetUpToDate() {}
    //! Whether the system solver must call resetUpToDate at every new time and state. A
    //! class whose cached values are all StaleFlags (evaluation_clock.h) goes stale by the
    //! solver's clock and returns false, declaring this and resetUpToDate final, so that no
    //! class derived from it adds values the solver would not reset.
    virtual bool needsResetVisit() const { return true; }

    //! Adds the element to its family's part of the system's flat form (kernel/core/flat_form.h);
    //! false when it has none, as by default: the system then evaluates element by element.
    virtual bool addToFlatForm(FlatForm &) { return false; }
    //! The same for an object of a dependency graph: its part solves with the graph's mass
    //! matrix, which a part of independent objects knows nothing of, so false by default.
    virtual bool addToFlatFormInGraph(FlatForm &, Graph &) { return false; }

    const std::string &getName() const { return name; }
    void setName(const std::string &str) {
      name = str;
      if (parent) ++parent->childRenames;
    }
    //! How often a child of this element was renamed: indexes of the children by name are
    //! out of date when it changed.
    unsigned long getChildRenames() const { return childRenames; }

    //! The current time held by the system solver (the reference follows it).
    const double &getTime() const;
    //! The current step size of the system solver.
    double getStepSize() const;

    //! 0 without dependencies, else one more than the largest level of the dependencies.
    int computeLevel();
    void addDependency(Element *ele) { dependency.push_back(ele); }
    const std::vector<Element *> &getDependencies() const { return dependency; }

    //! Absolute path (relTo null) or the path relative to relTo, steps separated by sep.
    std::string getPath(const Element *relTo = nullptr, std::string sep = "/") const;
    //! Stores the absolute path, which getPath returns from then on.
    void setPath(const std::string &str) { path = str; }

    //! The element a path (absolute, or relative to this element) names.
    Element *getByPathElement(const std::string &path_, bool initialCaller = true) const;

    //! The element a path names, which must be a T.
    template<class T>
    T *getByPath(const std::string &path_, bool initialCaller = true) const {
      Element *e = getByPathElement(path_, initialCaller);
      T *t = dynamic_cast<T *>(e);
      if (!t) throwWrongKind(typeid(T), *e);
      return t;
    }
    //! Raises the error of a path that names an element of another kind than the one
    //! expected: "a Frame is expected; /Object[Rod] is a RigidBody".
    [[noreturn]] void throwWrongKind(const std::type_info &expected, const Element &found) const;

    //! Raises a JorvakError with this element's path and XML location.
    [[noreturn]] void throwError(const std::string &msg) const;

    //! Writes a warning located as the element's errors are (file and line of its XML, then its
    //! path); it does not stop the run.
    void warnAtElement(const std::string &message);

    //! The element whose XML line this one's messages are said at: itself where it was read,
    //! else the nearest parent that was (an element made by its parent, not read); itself where
    //! none was (made in code: named by its path alone).
    Element *readAncestor();

    //! The XML location record (empty message) of the element this one was read from.
    //! Without one (an element made by its parent, not read) a record without locations.
    Plexary::DOMEvalException getXMLLocation() const { return xmlLocation.error(); }

    // Plot columns: the label; label (0) ... label (n-1); label (entry) for every entry.
    void addToPlot(const std::string &label);
    void addToPlot(const std::string &label, int size);
    void addToPlot(const std::string &label, const std::vector<std::string> &labels);

    //! Appends the elements of a vector to the row being collected.
    template<class V>
    void plot(const V &v) {
      for (int i = 0; i < v.size(); ++i)
        plotVector.push_back(v(i));
    }

    //! Whether part `part` of the plot row is written (see plotRowParts).
    bool plotsPart(unsigned part) const { return (plotRowParts >> part) & 1U; }

    //! The element's own value of a feature (off when never set). Until the element's plot
    //! columns are fixed, a feature asked for counts as one the element offers.
    bool getPlotFeature(const PlotFeatureEnum &pf) {
      if (!plotFeaturesFixed)
        noteOfferedPlotFeature(pf);
      return plotFeature[pf];
    }
    void setPlotFeatureForChildren(const PlotFeatureEnum &pf, bool value) { plotFeatureForChildren[pf] = value; }
    //! Takes over the parent's values for children where this element has none.
    void updatePlotFeatures();

    H5::GroupBase *getPlotGroup() { return plotGroup; }
    DynamicSystemSolver *getDynamicSystemSolver() const { return dynamicSystemSolver; }

    //! Sets a plot attribute (replacing one of the same name).
    void setPlotAttribute(const std::string &attrName, PlotAttributeValue value = {}) {
      if (!plotAttributes)
        plotAttributes = std::make_unique<std::map<std::string, PlotAttributeValue>>();
      (*plotAttributes)[attrName] = std::move(value);
    }

    //! The demangled, namespace-qualified class name of the element.
    std::string getClassName() const;

    //! The references this element was given, or was given to, while it or the other element
    //! was in no system (reference_record.h); null while it took part in none.
    ReferenceRecord *referenceRecord() const { return references.get(); }
    //! The record, made at the first such reference.
    ReferenceRecord &makeReferenceRecord() const;

  protected:
    Element *parent = nullptr;
    std::string name;
    unsigned long childRenames = 0;
    std::string path;
    //! Set where the element is read: the parts a body or a function makes itself have none.
    Plexary::ElementLocation xmlLocation;
    DynamicSystemSolver *dynamicSystemSolver = nullptr;
    H5::VectorSerie<double> *dataSeries = nullptr;
    std::vector<double> plotVector;
    std::vector<std::string> plotColumns;
    //! Bit k: part k of the plot row (numbered by the class, at most 32) is written. A class
    //! sets the bits of its parts where it adds their columns in the plotting stage; that
    //! stage clears them all when the element ends up without a series.
    std::uint32_t plotRowParts = 0;
    H5::GroupBase *plotGroup = nullptr;
    std::vector<Element *> dependency;
    PlotFeatureMap plotFeature;
    PlotFeatureMap plotFeatureForChildren;
    //! Made by the first attribute: most elements have none, and a model may have many elements.
    std::unique_ptr<std::map<std::string, PlotAttributeValue>> plotAttributes;
    //! An own plotFeature element switched on, with the warning, located at its line, that the
    //! plotting stage gives when the element does not offer the feature.
    struct RequestedPlotFeature {
        std::reference_wrapper<const PlotFeatureEnum> feature;
        Plexary::DOMEvalException warning;
        bool recursively; // from a plotFeatureRecursive element, meant for the parts as well
    };
    std::vector<RequestedPlotFeature> requestedPlotFeatures;
    //! For an element that hands its own feature table to parts that plot in its place (a contact
    //! to its single contacts): what it offers is then not known from its own questions.
    void handOnPlotFeatures() { plotFeaturesHandedOn = true; }

  private:
    void noteOfferedPlotFeature(const PlotFeatureEnum &pf) {
      const std::size_t n = pf.number();
      if (n >= offeredPlotFeatures.size())
        offeredPlotFeatures.resize(n + 1, false);
      offeredPlotFeatures[n] = true;
    }
    //! The features asked for before the element's columns were fixed, by number.
    std::vector<bool> offeredPlotFeatures;
    bool plotFeaturesFixed = false;
    bool plotFeaturesHandedOn = false;
    //! Bookkeeping of references, not part of the element's value: kept where a const element
    //! is given or used.
    mutable std::unique_ptr<ReferenceRecord> references;

    //! The kind of the element in path steps ("Frame[A]"): each base class of a kind
    //! (Frame, Contour, Object, Link, Constraint, Group, Observer, Function) overrides it.
    virtual std::string getPathKind() const { return "Element"; }
    bool isSystemSolver() const;
};

}

#endif
