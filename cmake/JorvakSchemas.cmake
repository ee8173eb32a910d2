# XML schemas of the vocabularies and the XML catalog that maps each namespace to its schema.
#
# Schemas live in share/plexary/schema/<namespace directory>/, the build tree with the same
# layout as the install tree. A namespace directory is the namespace URI with every ':',
# '/' and '.' replaced by '_' (the project base URI holds no other special characters).
# Schema sources are templates: @PLEXARY_NAMESPACE_URI@, @GLIMRA_NAMESPACE_URI@,
# @JORVAK_NAMESPACE_URI@ and the matching @..._SCHEMA_DIR@ directory names are filled in, so
# the base URI is spelt in xmlhelper/namespaces.h only. A schema imports another one by a
# relative schemaLocation ("../@PLEXARY_SCHEMA_DIR@/plexary.xsd"), which holds in the build
# and in the install tree alike; xmllint --schema needs no catalog for it.
#
#   jorvak_schema_file(<namespace-uri> <source>)   a schema file of the namespace (e.g. an
#                                                  area file included by the main schema)
#   jorvak_register_schema(<namespace-uri> <source>)  the main schema of the namespace: as
#                                                  above, and entered into the catalog
#   jorvak_write_schema_catalog()                  writes share/plexary/schema/catalog.xml
#                                                  (called once, after every component)
#   jorvak_write_grammar_cache()                   the rule of the runners' grammar cache
#                                                  (likewise)

set(JORVAK_SCHEMA_BUILD_DIR ${JORVAK_BUILD_SHARE_DIR}/plexary/schema)
set(JORVAK_SCHEMA_INSTALL_DIR share/plexary/schema)

# The project base URI, from the one place that defines it.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/xmlhelper/namespaces.h)
file(STRINGS ${PROJECT_SOURCE_DIR}/xmlhelper/namespaces.h _jorvak_base_uri_line
  REGEX "^#define PLEXARY_PROJECT_BASE_URI ")
string(REGEX REPLACE "^#define PLEXARY_PROJECT_BASE_URI \"([^\"]*)\".*$" "\\1"
  PLEXARY_PROJECT_BASE_URI "${_jorvak_base_uri_line}")

# jorvak_schema_namespace_dir(<out-var> <namespace-uri>)
function(jorvak_schema_namespace_dir out uri)
  string(REGEX REPLACE "[:/.]" "_" dir "${uri}")
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

set(PLEXARY_NAMESPACE_URI "${PLEXARY_PROJECT_BASE_URI}/Plexary")
set(GLIMRA_NAMESPACE_URI "${PLEXARY_PROJECT_BASE_URI}/Glimra")
set(JORVAK_NAMESPACE_URI "${PLEXARY_PROJECT_BASE_URI}/Jorvak")
jorvak_schema_namespace_dir(PLEXARY_SCHEMA_DIR ${PLEXARY_NAMESPACE_URI})
jorvak_schema_namespace_dir(GLIMRA_SCHEMA_DIR ${GLIMRA_NAMESPACE_URI})
jorvak_schema_namespace_dir(JORVAK_SCHEMA_DIR ${JORVAK_NAMESPACE_URI})

# Full path of the built schema <file name> of a namespace (for tests).
function(jorvak_schema_path out uri filename)
  jorvak_schema_namespace_dir(dir ${uri})
  set(${out} ${JORVAK_SCHEMA_BUILD_DIR}/${dir}/${filename} PARENT_SCOPE)
endfunction()

function(jorvak_schema_file uri source)
  jorvak_schema_namespace_dir(dir ${uri})
  get_filename_component(name ${source} NAME)
  string(REGEX REPLACE "\\.in$" "" name ${name})
  configure_file(${source} ${JORVAK_SCHEMA_BUILD_DIR}/${dir}/${name} @ONLY)
  install(FILES ${JORVAK_SCHEMA_BUILD_DIR}/${dir}/${name} DESTINATION ${JORVAK_SCHEMA_INSTALL_DIR}/${dir})
  set_property(GLOBAL APPEND PROPERTY JORVAK_SCHEMA_BUILD_FILES ${JORVAK_SCHEMA_BUILD_DIR}/${dir}/${name})
endfunction()

function(jorvak_register_schema uri source)
  jorvak_schema_file(${uri} ${source})
  jorvak_schema_namespace_dir(dir ${uri})
  get_filename_component(name ${source} NAME)
  string(REGEX REPLACE "\\.in$" "" name ${name})
  get_property(known GLOBAL PROPERTY JORVAK_SCHEMA_CATALOG_NAMESPACES)
  if(uri IN_LIST known)
    message(FATAL_ERROR "A schema of the namespace ${uri} is registered twice.")
  endif()
  set_property(GLOBAL APPEND PROPERTY JORVAK_SCHEMA_CATALOG_NAMESPACES ${uri})
  set_property(GLOBAL APPEND PROPERTY JORVAK_SCHEMA_CATALOG_FILES ${dir}/${name})
endfunction()

# The catalog of the build tree names the built schemas, the installed one the installed
# schemas (the prefix as given when installing); both with absolute paths.
function(jorvak_write_schema_catalog)
  get_property(uris GLOBAL PROPERTY JORVAK_SCHEMA_CATALOG_NAMESPACES)
  get_property(files GLOBAL PROPERTY JORVAK_SCHEMA_CATALOG_FILES)
  set(head "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n")
  set(tail "</catalog>\n")
  set(build_entries "")
  foreach(uri file IN ZIP_LISTS uris files)
    string(APPEND build_entries "  <uri name=\"${uri}\" uri=\"${JORVAK_SCHEMA_BUILD_DIR}/${file}\"/>\n")
  endforeach()
  file(CONFIGURE OUTPUT ${JORVAK_SCHEMA_BUILD_DIR}/catalog.xml CONTENT "${head}${build_entries}${tail}" @ONLY)
  # Written when installing, where CMAKE_INSTALL_PREFIX is the prefix actually used.
  set(code "set(entries \"\")\n")
  foreach(uri file IN ZIP_LISTS uris files)
    string(APPEND code "string(APPEND entries \"  <uri name=\\\"${uri}\\\" uri=\\\"\${CMAKE_INSTALL_PREFIX}/${JORVAK_SCHEMA_INSTALL_DIR}/${file}\\\"/>\\n\")\n")
  endforeach()
  string(APPEND code "file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${JORVAK_SCHEMA_INSTALL_DIR}/catalog.xml\" [=[${head}]=] \"\${entries}\" [=[${tail}]=])\n")
  install(CODE "${code}")
endfunction()

# The grammar cache of the runners' catalog, share/plexary/schema/jorvakxml.grammars: the
# core and module schemas compiled once by jorvakxml-grammar-cache instead of at every
# start (Plexary::DOMParser::writeGrammarCache). Written again whenever a schema file, a
# module file or the writer changes; the runners build it, and it is installed beside the
# schemas (its paths are relative to that directory).
function(jorvak_write_grammar_cache)
  get_property(schemas GLOBAL PROPERTY JORVAK_SCHEMA_BUILD_FILES)
  get_property(modules GLOBAL PROPERTY JORVAK_MODULE_BUILD_FILES)
  set(cache ${JORVAK_SCHEMA_BUILD_DIR}/jorvakxml.grammars)
  add_custom_command(OUTPUT ${cache}
    COMMAND jorvakxml-grammar-cache ${cache}
    DEPENDS jorvakxml-grammar-cache ${schemas} ${modules}
    COMMENT "Compiling the schemas of the runners into ${cache}")
  add_custom_target(jorvakxml-grammars ALL DEPENDS ${cache})
  add_dependencies(jorvakflatxml-program jorvakxml-grammars)
  add_dependencies(jorvakxml-program jorvakxml-grammars)
  install(FILES ${cache} DESTINATION ${JORVAK_SCHEMA_INSTALL_DIR})
endfunction()
