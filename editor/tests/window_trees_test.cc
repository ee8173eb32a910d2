// The window's three trees on the shipped pendulum chain: the element tree with its
// containers, the parameters of the current row's levels and the referenced files.
#include "editor/core/file_item_data.h"
#include "editor/core/project.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/tests/opened_window.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/file_tree_model.h"
#include "editor/trees/parameter_tree_model.h"
#include "editor/trees/views.h"
#include "testsupport/temp_directory.h"
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <unistd.h>

using MainWindow = window_test::OpenedWindow;

namespace {

using Names = std::vector<std::string>;

Names rows(const QAbstractItemModel *model, const QModelIndex &parent, int column = 0) {
  Names names;
  for (int r = 0; r < model->rowCount(parent); ++r)
    names.push_back(model->index(r, column, parent).data().toString().toStdString());
  return names;
}

TEST(WindowTrees, ThePendulumChainShowsItsContainersParametersAndFile) {
  jorvak_test::TestDirectory dir("jorvakgui-window-trees-");
  jorvak_test::copyDirectory(std::string(JORVAK_EXAMPLE_PROJECTS) + "/pendulum_chain", dir / "pendulum_chain");
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  MainWindow w({QString::fromStdString(dir / "pendulum_chain/pendulum_chain.jvkx")});
  const auto *elements = w.getElementModel();
  const QModelIndex project = elements->index(0, 0), system = elements->index(0, 0, project);
  EXPECT_EQ(rows(elements, system),
            Names({"frames", "contours", "groups", "objects", "links", "constraints", "observers"}));
  // The project row is current: one level, the project's parameters.
  const auto *parameters = w.getParameterModel();
  // The project has no name: its rows show its file's.
  EXPECT_EQ(w.getProject()->getRowName(), "pendulum_chain.jvkx");
  const std::string projectLevel = w.getProject()->getRowName().toStdString() + " parameters";
  ASSERT_EQ(rows(parameters, QModelIndex()), Names({projectLevel}));
  EXPECT_EQ(rows(parameters, parameters->index(0, 0)), Names({"n", "l", "m"}));
  EXPECT_EQ(rows(parameters, parameters->index(0, 0), 1), Names({"4", "0.5", "0.5"}));
  const auto *files = w.getFileModel();
  EXPECT_EQ(rows(files, QModelIndex()), Names({"link.jvkmx"}));
  EXPECT_EQ(rows(files, QModelIndex(), 1), Names({"1"}));

  // A container row stands for its element: the levels of the project and the system.
  const QModelIndex objects = elements->index(3, 0, system);
  w.getElementView()->setCurrentIndex(objects);
  ASSERT_EQ(rows(parameters, parameters->index(0, 0)), Names({"n", "l", "m", "PendulumChain parameters"}));

  w.getElementView()->setCurrentIndex(project);
  w.resize(1000, 900);
  w.show();
  w.getElementView()->expand(project);
  w.getElementView()->expand(system);
  w.getElementView()->expand(objects);
  QApplication::processEvents();
  const QImage shot = w.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QString(JORVAKGUI_SCREENSHOTS) + "/pendulum_chain_trees.png"));
  // The file view lives in the referenced-files dialog of the File menu.
  EXPECT_FALSE(w.getFileView()->isVisible());
  w.findAction("Show referenced files...")->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(w.getFileView()->isVisible());
  EXPECT_TRUE(w.getParameterView()->isVisible());

  // A new project: the file rows go with the project's files.
  w.newProject();
  EXPECT_EQ(files->rowCount(), 0);
  EXPECT_EQ(rows(parameters, QModelIndex()), Names({w.getProject()->getRowName().toStdString() + " parameters"}));
  ASSERT_EQ(chdir("/"), 0);
}

}
