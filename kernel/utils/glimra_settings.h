#ifndef JORVAK_UTILS_GLIMRA_SETTINGS_H
#define JORVAK_UTILS_GLIMRA_SETTINGS_H

// Visualisation settings objects: what a drawable element (frame, contour, spring-damper,
// observer arrow, ...) reads from the XML element that switches its visualisation on, and
// how it turns them into visualisation objects. An owner holds its settings object by
// shared pointer, reads the XML once, and at its plotting stage lets the settings object
// create the visualisation object (createGlimra) or copy the settings into one it made
// itself (initializeObject). The settings objects also carry the names of the colour
// representations (the quantity that drives the dynamic colour) the owner evaluates.
//
// Children are read from the kernel's namespace; every child is optional. Quoted words
// (arrow type, colour representation, ...) are taken without their first and last
// character; a word that is not known leaves the setting unchanged, except for the colour
// representation and the side of interaction, which are checked when an object is
// initialised (std::runtime_error).
//
// GlimraLine, GlimraPlanarContour and GlimraSpatialContour create a line set, an extrusion
// or line set, and a face set; the contours fill in their sampled geometry when plotting.

#include <memory>
#include <string>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Glimra {
class Arrow;
class Body;
class CoilSpring;
class Cuboid;
class DynamicColoredBody;
class Frame;
class IndexedFaceSet;
class IndexedLineSet;
class RigidBody;
}

namespace Jorvak {

//! The identifier of the visualised element (its GLIMRA_ID processing instruction).
class JORVAK_EXPORT GlimraBody {
  public:
    void initializeUsingXML(xercesc::DOMElement *e);
    void initializeObject(const std::shared_ptr<Glimra::Body> &object) const;
    const std::string &getID() const { return ID; }

  protected:
    std::string ID;
};

//! Colour (hue, saturation, value; a negative hue is a dynamic colour), transparency,
//! point size and line width.
class JORVAK_EXPORT GlimraColoredBody : public GlimraBody {
  public:
    GlimraColoredBody(const talvix::Vec3 &diffuseColor = talvix::Vec3({-1, 1, 1}), double transparency = 0,
                      double pointSize = 0, double lineWidth = 0);
    void initializeUsingXML(xercesc::DOMElement *e);
    void initializeObject(const std::shared_ptr<Glimra::DynamicColoredBody> &object) const;
    const talvix::Vec3 &getDiffuseColor() const { return diffuseColor; }
    double getTransparency() const { return transparency; }
    double getPointSize() const { return pointSize; }
    double getLineWidth() const { return lineWidth; }

  protected:
    talvix::Vec3 diffuseColor;
    double transparency;
    double pointSize;
    double lineWidth;
};

//! A colour that follows a quantity: the index of the colour representation in the list
//! of names, and the range of colour values.
class JORVAK_EXPORT GlimraDynamicColoredBody : public GlimraColoredBody {
  public:
    GlimraDynamicColoredBody(unsigned int colorRepresentation = 0, double minimalColorValue = 0,
                             double maximalColorValue = 1,
                             const talvix::Vec3 &diffuseColor = talvix::Vec3({-1, 1, 1}), double transparency = 0,
                             double pointSize = 0, double lineWidth = 0);
    //! Also reads colorRepresentation: the index of the equal name, the number of names
    //! when none is equal.
    void initializeUsingXML(xercesc::DOMElement *e);
    //! Throws std::runtime_error "(GlimraDynamicColoredBody::init): color representation
    //! unknown" for a colour representation that names none of the list.
    void initializeObject(const std::shared_ptr<Glimra::DynamicColoredBody> &object) const;
    unsigned int getColorRepresentation() const { return colorRepresentation; }
    double getMinimalColorValue() const { return minimalColorValue; }
    double getMaximalColorValue() const { return maximalColorValue; }
    const std::vector<std::string> &getColorRepresentationNames() const { return colorRepresentationNames; }

  protected:
    unsigned int colorRepresentation;
    double minimalColorValue;
    double maximalColorValue;
    std::vector<std::string> colorRepresentationNames{"none"};
};

//! An arrow: its length scale, its size scale (diameter 0.25, head diameter 0.5 and head
//! length 0.75 times it), its heads and the point it is drawn from.
class JORVAK_EXPORT GlimraArrow : public GlimraDynamicColoredBody {
  public:
    //! The numbers of the visualisation library's arrow.
    enum Type { line = 0, fromHead, toHead, bothHeads, fromDoubleHead, toDoubleHead, bothDoubleHeads };
    enum ReferencePoint { toPoint = 0, fromPoint, midPoint };

    GlimraArrow(double scaleLength = 1, double scaleSize = 1, Type type = toHead,
                ReferencePoint referencePoint = toPoint, unsigned int colorRepresentation = 0,
                double minimalColorValue = 0, double maximalColorValue = 1,
                const talvix::Vec3 &diffuseColor = talvix::Vec3({-1, 1, 1}), double transparency = 0,
                double pointSize = 0, double lineWidth = 0);
    void initializeUsingXML(xercesc::DOMElement *e);
    void initializeObject(const std::shared_ptr<Glimra::Arrow> &object) const;
    //! A new arrow with these settings.
    std::shared_ptr<Glimra::Arrow> createGlimra() const;
    double getScaleLength() const { return scaleLength; }
    double getScaleSize() const { return scaleSize; }
    Type getType() const { return type; }
    ReferencePoint getReferencePoint() const { return referencePoint; }

  protected:
    double scaleLength;
    double scaleSize;
    Type type;
    ReferencePoint referencePoint;
};

//! An arrow of an interaction: drawn on the side of the action (0), the reaction (1) or
//! both (2); 3 marks an unknown word.
class JORVAK_EXPORT GlimraInteractionArrow : public GlimraArrow {
  public:
    GlimraInteractionArrow(unsigned int sideOfInteraction = 2, double scaleLength = 1, double scaleSize = 1,
                           Type type = toHead, ReferencePoint referencePoint = toPoint,
                           unsigned int colorRepresentation = 0, double minimalColorValue = 0,
                           double maximalColorValue = 1, const talvix::Vec3 &diffuseColor = talvix::Vec3({-1, 1, 1}),
                           double transparency = 0, double pointSize = 0, double lineWidth = 0);
    void initializeUsingXML(xercesc::DOMElement *e);
    //! Throws std::runtime_error "(GlimraInteractionArrow::init): side of interaction
    //! unknown" for side 3; createGlimra (the arrow's) does not test the side.
    void initializeObject(const std::shared_ptr<Glimra::Arrow> &object) const;
    unsigned int getSideOfInteraction() const { return sideOfInteraction; }

  protected:
    unsigned int sideOfInteraction;
};

//! The arrow of a friction force, with the colour representation "stickslip".
class JORVAK_EXPORT GlimraFrictionArrow : public GlimraInteractionArrow {
  public:
    GlimraFrictionArrow(unsigned int sideOfInteraction = 2, double scaleLength = 1, double scaleSize = 1,
                        Type type = toHead, ReferencePoint referencePoint = toPoint,
                        unsigned int colorRepresentation = 0, double minimalColorValue = 0,
                        double maximalColorValue = 1, const talvix::Vec3 &diffuseColor = talvix::Vec3({-1, 1, 1}),
                        double transparency = 0, double pointSize = 0, double lineWidth = 0);
};

//! A coil spring; the colour may follow the deflection or the force.
class JORVAK_EXPORT GlimraCoilSpring : public GlimraDynamicColoredBody {
  public:
    //! The numbers of the visualisation library's coil spring.
    enum Type { tube = 0, scaledTube, polyline };

    GlimraCoilSpring(double springRadius = 1, double crossSectionRadius = -1, double scaleFactor = 1,
                     double numberOfCoils = 3, double nominalLength = -1, Type type = tube,
                     unsigned int colorRepresentation = 0, double minimalColorValue = 0,
                     double maximalColorValue = 1, const talvix::Vec3 &diffuseColor = talvix::Vec3({-1, 1, 1}),
                     double transparency = 0, double pointSize = 0, double lineWidth = 0);
    void initializeUsingXML(xercesc::DOMElement *e);
    void initializeObject(const std::shared_ptr<Glimra::CoilSpring> &object) const;
    std::shared_ptr<Glimra::CoilSpring> createGlimra() const;
    double getSpringRadius() const { return springRadius; }
    double getCrossSectionRadius() const { return crossSectionRadius; }
    double getScaleFactor() const { return scaleFactor; }
    double getNumberOfCoils() const { return numberOfCoils; }
    double getNominalLength() const { return nominalLength; }
    Type getType() const { return type; }

  protected:
    double springRadius;
    double crossSectionRadius;
    double scaleFactor;
    double numberOfCoils; // a whole count
    double nominalLength;
    Type type;
};

//! A coordinate frame of the given size and offset.
class JORVAK_EXPORT GlimraFrame : public GlimraColoredBody {
  public:
    GlimraFrame(double size = 1, double offset = 1, const talvix::Vec3 &diffuseColor = talvix::Vec3({-1, 1, 1}),
                double transparency = 0, double pointSize = 0, double lineWidth = 0);
    void initializeUsingXML(xercesc::DOMElement *e);
    void initializeObject(const std::shared_ptr<Glimra::Frame> &object) const;
    //! A new axes cross with these settings.
    std::shared_ptr<Glimra::Frame> createGlimra() const;
    double getSize() const { return size; }
    double getOffset() const { return offset; }

  protected:
    double size;
    double offset;
};

//! A line of the given length along the local y axis, centred on the origin: the vertices
//! (0, -length/2, 0) and (0, length/2, 0).
class JORVAK_EXPORT GlimraLine : public GlimraColoredBody {
  public:
    GlimraLine(double length = 1, const talvix::Vec3 &diffuseColor = talvix::Vec3({-1, 1, 1}),
               double transparency = 0, double pointSize = 0, double lineWidth = 0);
    void initializeUsingXML(xercesc::DOMElement *e);
    //! The coloured-body settings, the two vertices and the index list (0, 1).
    void initializeObject(const std::shared_ptr<Glimra::IndexedLineSet> &object) const;
    std::shared_ptr<Glimra::IndexedLineSet> createGlimra() const;
    double getLength() const { return length; }
    //! The two vertices of the line.
    std::vector<std::vector<double>> getVertexPositions() const;

  protected:
    double length;
};

//! A plane of the given lengths in y and z: a cuboid of zero thickness in x.
class JORVAK_EXPORT GlimraPlane : public GlimraColoredBody {
  public:
    GlimraPlane(const talvix::Vec2 &length = talvix::Vec2({1, 1}),
                const talvix::Vec3 &diffuseColor = talvix::Vec3({-1, 1, 1}), double transparency = 0,
                double pointSize = 0, double lineWidth = 0);
    void initializeUsingXML(xercesc::DOMElement *e);
    //! The cuboid gets the lengths (0, length(0), length(1)) and the coloured-body settings.
    void initializeObject(const std::shared_ptr<Glimra::Cuboid> &object) const;
    std::shared_ptr<Glimra::Cuboid> createGlimra() const;
    const talvix::Vec2 &getLength() const { return length; }

  protected:
    talvix::Vec2 length;
};

//! A planar contour drawn at the given contour parameters, filled (an extrusion) or as a
//! line set.
class JORVAK_EXPORT GlimraPlanarContour : public GlimraColoredBody {
  public:
    GlimraPlanarContour(const std::vector<double> &nodes = {}, bool filled = false,
                        const talvix::Vec3 &diffuseColor = talvix::Vec3({-1, 1, 1}), double transparency = 0,
                        double pointSize = 0, double lineWidth = 0);
    void initializeUsingXML(xercesc::DOMElement *e);
    //! A new Glimra::Extrusion when filled, else a new Glimra::IndexedLineSet, with the
    //! coloured-body settings only: the owner adds the sampled curve.
    std::shared_ptr<Glimra::RigidBody> createGlimra() const;
    const std::vector<double> &getNodes() const { return nodes; }
    bool getFilled() const { return filled; }

  protected:
    std::vector<double> nodes;
    bool filled;
};

//! A spatial contour drawn as a face set over the given grid of contour parameters.
class JORVAK_EXPORT GlimraSpatialContour : public GlimraColoredBody {
  public:
    GlimraSpatialContour(const std::vector<double> &etaNodes = {}, const std::vector<double> &xiNodes = {},
                         const talvix::Vec3 &diffuseColor = talvix::Vec3({-1, 1, 1}), double transparency = 0,
                         double pointSize = 0, double lineWidth = 0);
    void initializeUsingXML(xercesc::DOMElement *e);
    //! A new Glimra::IndexedFaceSet with the coloured-body settings only: the owner adds the
    //! sampled surface.
    std::shared_ptr<Glimra::IndexedFaceSet> createGlimra() const;
    const std::vector<double> &getEtaNodes() const { return etaNodes; }
    const std::vector<double> &getXiNodes() const { return xiNodes; }

  protected:
    std::vector<double> etaNodes;
    std::vector<double> xiNodes;
};

}

#endif
