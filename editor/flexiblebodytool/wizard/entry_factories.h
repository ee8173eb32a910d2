#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_WIZARD_ENTRY_FACTORIES_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_WIZARD_ENTRY_FACTORIES_H

// The factories of the tool's list entries: element data (elementType, elements), boundary
// conditions (boundaryNodeNumbers, constrainedDegreesOfFreedom) and interfaces of the
// component mode synthesis (interfaceNodeNumbers and its optional fields). Each entry writes
// its elements straight into the settings root and reads group after group.

class QWidget;

namespace JorvakGUI {

class WidgetFactory;

//! New factories (the caller owns them); `parent` is handed to every entry.
WidgetFactory *finiteElementsDataFactory(QWidget *parent);
WidgetFactory *boundaryConditionFactory(QWidget *parent);
WidgetFactory *cmsDataFactory(QWidget *parent);

}

#endif
