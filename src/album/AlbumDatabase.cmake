# The album database: the SQLCipher layer, the row routines of folders, photos, drawings and the digest, the schema
# upgrades, and the new-album template database that the build makes from data/DBT/Template.sql.
target_sources(pictorum_album PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AlbumDatabase.cpp ${CMAKE_CURRENT_LIST_DIR}/AlbumDatabase.h
  ${CMAKE_CURRENT_LIST_DIR}/AlbumDatabaseDrafts.cpp ${CMAKE_CURRENT_LIST_DIR}/AlbumDatabaseDrafts.h
  ${CMAKE_CURRENT_LIST_DIR}/AlbumDatabaseFolders.cpp ${CMAKE_CURRENT_LIST_DIR}/AlbumDatabaseFolders.h
  ${CMAKE_CURRENT_LIST_DIR}/AlbumDatabaseKey.h
  ${CMAKE_CURRENT_LIST_DIR}/AlbumDatabasePhotos.cpp ${CMAKE_CURRENT_LIST_DIR}/AlbumDatabasePhotos.h
  ${CMAKE_CURRENT_LIST_DIR}/AlbumDatabaseStore.cpp ${CMAKE_CURRENT_LIST_DIR}/AlbumDatabaseStore.h
  ${CMAKE_CURRENT_LIST_DIR}/AlbumDatabaseUpgrade.cpp ${CMAKE_CURRENT_LIST_DIR}/AlbumDatabaseUpgrade.h
  ${CMAKE_CURRENT_LIST_DIR}/SqlEngine.cpp ${CMAKE_CURRENT_LIST_DIR}/SqlEngine.h)
target_link_libraries(pictorum_album PUBLIC PkgConfig::SQLCIPHER)

# The template: a small tool writes it enciphered with the default database password into DBT/ of the program folder;
# it is installed with the other data. Everything that links the album library builds it first.
add_executable(pictorum_make_template_db ${CMAKE_CURRENT_LIST_DIR}/MakeTemplateDatabase.cpp)
target_include_directories(pictorum_make_template_db PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(pictorum_make_template_db PRIVATE SQLITE_HAS_CODEC)
target_link_libraries(pictorum_make_template_db PRIVATE PkgConfig::SQLCIPHER)
set_target_properties(pictorum_make_template_db PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(PICTORUM_TEMPLATE_DB ${PICTORUM_PROGRAM_DIR}/DBT/Template.db)
add_custom_command(OUTPUT ${PICTORUM_TEMPLATE_DB}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PICTORUM_PROGRAM_DIR}/DBT
  COMMAND pictorum_make_template_db ${PROJECT_SOURCE_DIR}/data/DBT/Template.sql ${PICTORUM_TEMPLATE_DB}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/DBT/Template.sql pictorum_make_template_db
  COMMENT "Making the new-album template database" VERBATIM)
add_custom_target(pictorum_template_db ALL DEPENDS ${PICTORUM_TEMPLATE_DB})
add_dependencies(pictorum_album pictorum_template_db)
install(FILES ${PICTORUM_TEMPLATE_DB} DESTINATION ${PICTORUM_INSTALL_DATA_DIR}/DBT)
