# The solid models' constant mesh tables: C++ that the mesh generator of
# resources/meshes writes at build time. The source is generated in another
# folder: the library waits for the generator's target before compiling it.
get_property(mesh_tables_source GLOBAL PROPERTY GLOWSAVER_MESH_TABLES)
if(NOT TARGET glowsaver_mesh_tables OR NOT mesh_tables_source)
  message(FATAL_ERROR "glowsaver_objects needs the mesh tables of the mesh generator (resources/meshes)")
endif()
set_source_files_properties(${mesh_tables_source} PROPERTIES GENERATED TRUE)
target_sources(glowsaver_objects PRIVATE ${mesh_tables_source})
add_dependencies(glowsaver_objects glowsaver_mesh_tables)
