#ifndef JORVAKGUI_WIDGETS_VISUALISATION_FLEXIBLE_BODY_WIDGETS_H
#define JORVAKGUI_WIDGETS_VISUALISATION_FLEXIBLE_BODY_WIDGETS_H

// The visualisation objects of a flexible body in floating frame of reference: a dynamic point
// set, or an indexed line or face set over the body's vertex positions, and the factory that
// offers them (with the raw-XML fallback for any other element).

#include "editor/widgets/visualisation/glmr_widgets.h"
#include "editor/widgets/visualisation/property_rows.h"
#include <vector>

namespace JorvakGUI {

class JORVAKGUI_EXPORT GLMRFlexibleBodyWidget : public GLMRDynamicColoredObjectWidget {
  public:
    GLMRFlexibleBodyWidget(const QString &name, const Plexary::FQN &xmlName);
};

class JORVAKGUI_EXPORT DynamicPointSetWidget : public GLMRFlexibleBodyWidget {
  public:
    using GLMRFlexibleBodyWidget::GLMRFlexibleBodyWidget;
};

//! The indices of the polylines (or faces), always written.
class JORVAKGUI_EXPORT DynamicIndexedLineSetWidget : public GLMRFlexibleBodyWidget {
  public:
    DynamicIndexedLineSetWidget(const QString &name, const Plexary::FQN &xmlName);
};

class JORVAKGUI_EXPORT DynamicIndexedFaceSetWidget : public GLMRFlexibleBodyWidget {
  public:
    DynamicIndexedFaceSetWidget(const QString &name, const Plexary::FQN &xmlName);
};

class JORVAKGUI_EXPORT GLMRFlexibleBodyWidgetFactory : public NamedWidgetFactory {
  public:
    GLMRFlexibleBodyWidgetFactory();
    //! Face set, line set, point set (named by the local name and one counter of the three),
    //! the raw-XML fallback; null past them.
    Widget *createWidget(int i) override;
    int getDefaultIndex() const override { return 2; }
    int getFallbackIndex() const override { return 3; }

  private:
    int count = 1;
};

}

#endif
