#ifndef GLIMRA_GEARS_H
#define GLIMRA_GEARS_H

// Gear shapes described by their gear parameters alone (no geometry): cylindrical gear,
// rack, bevel gear and planar gear. Angles are radians; nothing is converted or checked.

#include <vector>
#include "visualisation/export.h"
#include "visualisation/rigid_body.h"

namespace Glimra {

//! What the gear shapes share: the parameters and their reading and writing. Each class
//! lists the parameters it has, in writing order; the first are required when reading, the
//! others keep their values when absent.
class GLIMRA_EXPORT Gear : public RigidBody {
  protected:
    Gear();
    Gear(const Gear &) = default;
    ~Gear() override;

  public:
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes every parameter of the class; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    int getNumberOfTeeth() const { return numberOfTeeth; }
    void setNumberOfTeeth(int n) { numberOfTeeth = n; }
    double getWidth() const { return width; }
    void setWidth(double w) { width = w; }
    double getHelixAngle() const { return helixAngle; }
    void setHelixAngle(double a) { helixAngle = a; }
    double getModule() const { return module; }
    void setModule(double m) { module = m; }
    double getPressureAngle() const { return pressureAngle; }
    void setPressureAngle(double a) { pressureAngle = a; }
    double getBacklash() const { return backlash; }
    void setBacklash(double b) { backlash = b; }

  protected:
    enum Field { teeth, heightField, widthField, helix, pitch, moduleField, pressure, backlashField, external, outside };
    //! The parameters of the class in writing order and how many of them are required.
    virtual const std::vector<Field> &fields() const = 0;
    virtual int requiredFields() const = 0;

    int numberOfTeeth{15};
    double height{0.05};
    double width{0.05};
    double helixAngle{0};
    double pitchAngle{0};
    double module{0.016};
    double pressureAngle{0.349065850398866};
    double backlash{0};
    bool externalToothed{true};
    double outsideRadius{0};
};

//! A cylindrical gear (spur or helical), teeth outside a wheel or inside a ring.
class GLIMRA_EXPORT CylindricalGear : public Gear {
    friend class ObjectFactory;

  protected:
    CylindricalGear();
    CylindricalGear(const CylindricalGear &) = default;
    ~CylindricalGear() override;
    const std::vector<Field> &fields() const override {
      static const std::vector<Field> list{teeth, widthField, helix, moduleField, pressure, backlashField, external, outside};
      return list;
    }
    int requiredFields() const override { return 2; }

  public:
    bool getExternalToothed() const { return externalToothed; }
    void setExternalToothed(bool e) { externalToothed = e; }
    //! Outer radius of the rim of an internally toothed gear; 0 or less: derived.
    double getOutsideRadius() const { return outsideRadius; }
    void setOutsideRadius(double r) { outsideRadius = r; }
};

//! A bevel gear on its pitch cone (pitch cone angle `pitchAngle`).
class GLIMRA_EXPORT BevelGear : public Gear {
    friend class ObjectFactory;

  protected:
    BevelGear();
    BevelGear(const BevelGear &) = default;
    ~BevelGear() override;
    const std::vector<Field> &fields() const override {
      static const std::vector<Field> list{teeth, widthField, helix, pitch, moduleField, pressure, backlashField};
      return list;
    }
    int requiredFields() const override { return 2; }

  public:
    double getPitchAngle() const { return pitchAngle; }
    void setPitchAngle(double a) { pitchAngle = a; }
};

//! What the rack and the planar gear share: a height between the teeth and the width.
class GLIMRA_EXPORT GearWithHeight : public Gear {
  protected:
    GearWithHeight();
    GearWithHeight(const GearWithHeight &) = default;
    ~GearWithHeight() override;
    const std::vector<Field> &fields() const override {
      static const std::vector<Field> list{teeth, heightField, widthField, helix, moduleField, pressure, backlashField};
      return list;
    }
    int requiredFields() const override { return 3; }

  public:
    double getHeight() const { return height; }
    void setHeight(double h) { height = h; }
};

//! A toothed rack of the given height.
class GLIMRA_EXPORT Rack : public GearWithHeight {
    friend class ObjectFactory;

  protected:
    Rack();
    Rack(const Rack &) = default;
    ~Rack() override;
};

//! The flat toothed wheel that meshes with a bevel gear.
class GLIMRA_EXPORT PlanarGear : public GearWithHeight {
    friend class ObjectFactory;

  protected:
    PlanarGear();
    PlanarGear(const PlanarGear &) = default;
    ~PlanarGear() override;
};

}

#endif
