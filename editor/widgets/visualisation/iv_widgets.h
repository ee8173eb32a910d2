#ifndef JORVAKGUI_WIDGETS_VISUALISATION_IV_WIDGETS_H
#define JORVAKGUI_WIDGETS_VISUALISATION_IV_WIDGETS_H

// Open Inventor content and the screen annotation. The content is given by a file name
// (ivFileName) or as text (ivContent); IvDataWidgetFactory offers both to a choice in mode 3,
// which writes the element of the chosen form. The screen annotation draws such a scene over
// the 3D view, with its scale and the labels of the data columns the simulation writes.

#include "editor/widgets/visualisation/glmr_widgets.h"
#include "editor/widgets/visualisation/property_rows.h"
#include <vector>

namespace JorvakGUI {

class JORVAKGUI_EXPORT IvDataWidgetFactory : public NamedWidgetFactory {
  public:
    IvDataWidgetFactory();
    //! "From filename", "From string content"; null past them.
    Widget *createWidget(int i) override;
};

class JORVAKGUI_EXPORT IvScreenAnnotationWidget : public GLMRBodyWidget {
  public:
    IvScreenAnnotationWidget(const QString &name, const Plexary::FQN &xmlName);
};

class JORVAKGUI_EXPORT GLMRIvScreenAnnotationWidgetFactory : public NamedWidgetFactory {
  public:
    GLMRIvScreenAnnotationWidgetFactory();
    //! The annotation for 0, the raw-XML fallback for every other index.
    Widget *createWidget(int i) override;
    int getFallbackIndex() const override { return 1; }
};

}

#endif
