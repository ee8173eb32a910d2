// What the kernel's modules share: the hand-written set-up and conversions, the export
// macros, the kernel's base class from the matrix library.
%include "common.i"
%import "talvix.i"

%{
#include "bindings/python/kernel_bases.h"
%}

#define JORVAK_EXPORT
#define PLEXARYHELPER_EXPORT

// Nothing of the plot files, the visualisation or the internal tables crosses.
%ignore *::getGlimraGrp;
%ignore *::getFramesGlimraGrp;
%ignore *::getContoursGlimraGrp;
%ignore *::getGroupsGlimraGrp;
%ignore *::getObjectsGlimraGrp;
%ignore *::getLinksGlimraGrp;
%ignore *::getConstraintsGlimraGrp;
%ignore *::getObserversGlimraGrp;
%ignore *::getGlimraFrame;
%ignore *::setGlimraFrame;
%ignore *::getPlotFeatureMap;
%ignore Jorvak::PlotFeatureMap;
%ignore Jorvak::PlotAttributeValue;

// Adders hand the element to the kernel: the proxy gives up its ownership.
%apply SWIGTYPE *DISOWN { Jorvak::Frame *frame_, Jorvak::Frame *frame, Jorvak::Contour *contour_,
                          Jorvak::Contour *contour, Jorvak::Object *object, Jorvak::Object *object_,
                          Jorvak::Link *link, Jorvak::Link *link_, Jorvak::Constraint *constraint,
                          Jorvak::Constraint *constraint_, Jorvak::Observer *observer,
                          Jorvak::Observer *observer_, Jorvak::Group *group, Jorvak::Group *group_,
                          Jorvak::DynamicSystem *dynamicsystem, Jorvak::DynamicSystem *dynamicsystem_,
                          Jorvak::FixedRelativeFrame *frame_, Jorvak::RigidContour *contour_ };
