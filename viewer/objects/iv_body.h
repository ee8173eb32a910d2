// A rigid body whose geometry is an Inventor scene (a file or Inventor text) read through the
// viewer's scene cache, pruned of nodes listed by name or type, optionally tied to the body's
// dynamic colour through a material named "GlimraIvBodyMaterial", and optionally outlined by
// its crease and boundary edges, which a worker thread computes while the scene is already
// shown.
#ifndef GLIMRAGUI_IV_BODY_H
#define GLIMRAGUI_IV_BODY_H

#include <QThread>
#include <string>
#include "viewer/scene/export.h"
#include "viewer/objects/rigid_body.h"

class SoNode;
class SoSearchAction;

namespace Glimra {
class IvBody;
}

namespace GlimraGUI {

class EdgeCalculation;

class GLIMRAGUI_EXPORT IvBody : public RigidBody {
    Q_OBJECT

  public:
    IvBody(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    // Waits for a running edge calculation (the GUI thread blocks until it ends).
    ~IvBody() override;

    // The worker's part of the edge calculation; touches only the edge calculation's data.
    void calculateEdges(const std::string &fullName, double creaseAngle, bool boundary);

  Q_SIGNALS:
    void statusBarShowMessage(const QString &message, int timeout);

  protected:
    void createProperties() override;
    // GUI thread, once the worker has finished: the edges go into the outline.
    void addEdgesToScene();
    // Removes every node that a search finds below scene, reporting each path on Info.
    void removeFound(SoNode *scene, SoSearchAction &search);

    class CalculateEdgesThread : public QThread {
      public:
        ~CalculateEdgesThread() override;
        IvBody *owner{nullptr};

      protected:
        void run() override;
    };

    std::shared_ptr<Glimra::IvBody> ivBody;
    EdgeCalculation *edgeCalc{nullptr};
    CalculateEdgesThread calculateEdgesThread;
    // What the worker needs of the object, copied on the GUI thread before it starts.
    std::string edgeFullName;
    double edgeCreaseAngle{-1};
    bool edgeBoundary{false};
    bool edgesPending{false};
};

}

#endif
