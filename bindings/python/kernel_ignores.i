// Kernel declarations the bindings leave out: internals, C-array and std::function members,
// and templates that only the kernel instantiates.
%ignore Jorvak::InitConfigEnum;
%ignore Jorvak::InitConfigSet;
%ignore Jorvak::InitConfigEnumOp;
%ignore *::init(InitStage, const InitConfigSet &);
%ignore *::init;
%ignore Jorvak::ObjectFactory;
%ignore Jorvak::ObjectFactoryRegisterClassHelper;
%ignore Jorvak::Allocate;
%ignore Jorvak::Deallocate;
%ignore Jorvak::registerClass_internal;
%ignore Jorvak::deregisterClass_internal;
%ignore Jorvak::fixXMLLocalName;
%ignore Jorvak::poseRow;
%ignore *::getStateTable;
%ignore *::getPlotAttributes;
%ignore Jorvak::Element::xmlLocation;
%ignore Jorvak::Element::plotAttributes;
%ignore Jorvak::Element::requestedPlotFeatures;
%ignore Jorvak::Element::RequestedPlotFeature;
%ignore *::setPlotAttribute;
%ignore *::getChildByContainerAndName;
%ignore *::exitRequest;
%ignore *::repeatedExitRequest;
%ignore Jorvak::readRelativeFrameXML;
