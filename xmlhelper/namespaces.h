#ifndef XMLHELPER_NAMESPACES_H
#define XMLHELPER_NAMESPACES_H

// Namespace URIs of the XML vocabularies of the suite.
//
// Every vocabulary of the suite lives below one project base URI. The base is made of
// letters, digits, ':', '/' and '.' only: schema and documentation directories are
// named after a namespace URI by replacing characters, and the different replacement
// rules in use agree only for such URIs. Change it here and nowhere else.

#define PLEXARY_PROJECT_BASE_URI "http://www.jorvak.org"

namespace Plexary {

//! The project base URI, from which every namespace URI of the suite is formed.
constexpr const char projectBaseURI[] = PLEXARY_PROJECT_BASE_URI;

//! Namespace URIs of the vocabularies of the suite (base URI followed by a path).
constexpr const char jorvakURI[] = PLEXARY_PROJECT_BASE_URI "/Jorvak";
constexpr const char jorvakControlURI[] = PLEXARY_PROJECT_BASE_URI "/JorvakControl";
constexpr const char jorvakFlexibleBodyURI[] = PLEXARY_PROJECT_BASE_URI "/JorvakFlexibleBody";
constexpr const char jorvakHydraulicsURI[] = PLEXARY_PROJECT_BASE_URI "/JorvakHydraulics";
constexpr const char jorvakPhysicsURI[] = PLEXARY_PROJECT_BASE_URI "/JorvakPhysics";
constexpr const char jorvakInterfaceURI[] = PLEXARY_PROJECT_BASE_URI "/JorvakInterface";
constexpr const char jorvakXMLURI[] = PLEXARY_PROJECT_BASE_URI "/JorvakXML";
constexpr const char jorvakModuleURI[] = PLEXARY_PROJECT_BASE_URI "/JorvakModule";
constexpr const char jorvakFclURI[] = PLEXARY_PROJECT_BASE_URI "/JorvakFcl";
constexpr const char plexaryURI[] = PLEXARY_PROJECT_BASE_URI "/Plexary";
constexpr const char glimraURI[] = PLEXARY_PROJECT_BASE_URI "/Glimra";

//! Standard namespaces the helper library deals with.
constexpr const char xincludeURI[] = "http://www.w3.org/2001/XInclude";
constexpr const char xmlnsURI[] = "http://www.w3.org/2000/xmlns/";
constexpr const char xmlURI[] = "http://www.w3.org/XML/1998/namespace";
constexpr const char xmlCatalogURI[] = "urn:oasis:names:tc:entity:xmlns:xml:catalog";

}

#endif
