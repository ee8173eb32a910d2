#ifndef GLIMRAGUI_TESTS_OBJECT_FIXTURE_H
#define GLIMRAGUI_TESTS_OBJECT_FIXTURE_H

// Viewer objects in a real main window (no files named on the command line): visualisation
// objects are built in memory or written to a small file pair and shown through the object
// factory, as the main window and the groups do.

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <QTreeWidget>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTranslation.h>
#include "viewer/scene/custom_nodes.h"
#include "viewer/objects/object.h"
#include "viewer/scene/utils.h"
#include "viewer/objects/object_factory.h"
#include "viewer/tests/window_fixture.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"

namespace glimra_test {

class ObjectTest : public WindowTest {
  public:
    void SetUp() override { make({}); }

    //! A new visualisation object of class T named name, added to parent when given.
    template<class T>
    std::shared_ptr<T> add(const std::string &name, const std::shared_ptr<Glimra::Group> &parent = nullptr) {
      auto obj = Glimra::ObjectFactory::create<T>();
      obj->setName(name);
      if (parent)
        parent->addObject(obj);
      return obj;
    }
    //! The viewer object of obj as a top-level object (or below parent), through the factory.
    GlimraGUI::Object *show(const std::shared_ptr<Glimra::Object> &obj, GlimraGUI::Object *parent = nullptr,
                            int ind = -1) {
      QTreeWidgetItem *item = parent ? static_cast<QTreeWidgetItem *>(parent) : window->objectTree->invisibleRootItem();
      SoGroup *scene = parent ? static_cast<SoGroup *>(parent->getObjectSeparator())
                              : static_cast<SoGroup *>(window->sceneRoot);
      return GlimraGUI::ObjectFactory::create(obj, item, scene, ind);
    }
    //! Writes a file pair: build adds the objects below the top-level group and returns a
    //! function that appends the rows once the file exists.
    std::string writePair(const std::string &name,
                          const std::function<std::function<void()>(const std::shared_ptr<Glimra::Group> &)> &build) {
      const std::string file = dir / (name + ".glmrx");
      auto top = Glimra::ObjectFactory::create<Glimra::Group>();
      top->setName(name);
      top->setFileName(file);
      std::function<void()> append = build(top);
      top->write();
      if (append)
        append();
      return file;
    }
    //! Reads a file pair written by writePair.
    static std::shared_ptr<Glimra::Group> readPair(const std::string &file) {
      auto top = Glimra::ObjectFactory::create<Glimra::Group>();
      top->setFileName(file);
      top->read();
      return top;
    }
    //! The first node of type T below node (switches that are off searched too).
    template<class T>
    static T *find(SoNode *node) {
      SoSearchAction sa;
      sa.setType(T::getClassTypeId());
      sa.setSearchingAll(true);
      sa.apply(node);
      return sa.getPath() ? static_cast<T *>(sa.getPath()->getTail()) : nullptr;
    }
    //! Every node of type T below node, in traversal order.
    template<class T>
    static std::vector<T *> findAll(SoNode *node) {
      SoSearchAction sa;
      sa.setType(T::getClassTypeId());
      sa.setSearchingAll(true);
      sa.setInterest(SoSearchAction::ALL);
      sa.apply(node);
      std::vector<T *> all;
      for (int i = 0; i < sa.getPaths().getLength(); ++i)
        all.push_back(static_cast<T *>(sa.getPaths()[i]->getTail()));
      return all;
    }
    static bool hasChildBelow(SoNode *root, SoNode *node) {
      SoSearchAction sa;
      sa.setNode(node);
      sa.setSearchingAll(true);
      sa.apply(root);
      return sa.getPath() != nullptr;
    }
};

}

#endif
