// The simplest rigid shapes and the frame and grid symbols. Each builds its fixed geometry in the
// rigid body's body separator (so it is placed, rotated and scaled by the body), sizes the
// frame symbols to it, puts its outline geometry into the outline separator and offers its
// parameters in the property dialog. A parameter change rebuilds the viewer object.
#ifndef GLIMRAGUI_SHAPES_H
#define GLIMRAGUI_SHAPES_H

#include "viewer/scene/export.h"
#include "viewer/objects/rigid_body.h"

namespace Glimra {
class Cube;
class Cuboid;
class Cylinder;
class Frame;
class Grid;
class Sphere;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT Cuboid : public RigidBody {
    Q_OBJECT

  public:
    Cuboid(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~Cuboid() override;

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::Cuboid> cuboid;
};

class GLIMRAGUI_EXPORT Cube : public RigidBody {
    Q_OBJECT

  public:
    Cube(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~Cube() override;

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::Cube> cube;
};

class GLIMRAGUI_EXPORT Sphere : public RigidBody {
    Q_OBJECT

  public:
    Sphere(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~Sphere() override;

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::Sphere> sphere;
};

// A closed cylinder along y, centred at the origin, of 128 segments.
class GLIMRAGUI_EXPORT Cylinder : public RigidBody {
    Q_OBJECT

  public:
    Cylinder(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~Cylinder() override;

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::Cylinder> cylinder;
};

// Only the rigid body's frame symbols and path.
class GLIMRAGUI_EXPORT InvisibleBody : public RigidBody {
    Q_OBJECT

  public:
    InvisibleBody(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                  int ind);
    ~InvisibleBody() override;
};

// A pickable coordinate-frame symbol.
class GLIMRAGUI_EXPORT Frame : public RigidBody {
    Q_OBJECT

  public:
    Frame(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~Frame() override;

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::Frame> frame;
};

// A planar grid in the body's x-y plane, centred on its origin; a count of 1 draws one centred
// line in that direction.
class GLIMRAGUI_EXPORT Grid : public RigidBody {
    Q_OBJECT

  public:
    Grid(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~Grid() override;

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::Grid> grid;
};

}

#endif
