#ifndef JORVAKGUI_ELEMENTS_ANALYZER_H
#define JORVAKGUI_ELEMENTS_ANALYZER_H

// The analyzers: solvers that examine the model instead of simulating it. The linear system
// analysis of the control module is the one the system knows; its settings stay in its element.

#include "editor/core/solver.h"

namespace JorvakGUI {

class JORVAKGUI_EXPORT Analyzer : public Solver {
  public:
    static QString getTypeStatic() { return "Analyzer"; }
    static const TypePath &getTypePathStatic() { return typePathOf<Analyzer, Solver>(); }
};

class JORVAKGUI_EXPORT LinearSystemAnalyzer : public Analyzer {
  public:
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    static QString getTypeStatic() { return "Linear system analyzer"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAKCONTROL % "LinearSystemAnalyzer"; }
    static const TypePath &getTypePathStatic() { return typePathOf<LinearSystemAnalyzer, Analyzer>(); }
};

}

#endif
