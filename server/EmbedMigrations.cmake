# Writes the migrations in server/migrations/ into a C++ source, so that the server needs no
# files beside it: cmake -DSOURCE_DIR=… -DOUTPUT=… -P EmbedMigrations.cmake
file(GLOB files "${SOURCE_DIR}/*.sql")
list(SORT files)
set(entries "")
set(due 1)
foreach(file IN LISTS files)
  get_filename_component(name "${file}" NAME)
  if(NOT name MATCHES "^([0-9][0-9][0-9][0-9])_[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]_[a-z0-9_]+\\.sql$")
    message(FATAL_ERROR "${name}: a migration is named NNNN_YYYY-MM-DD_what.sql")
  endif()
  math(EXPR version "${CMAKE_MATCH_1}")
  if(NOT version EQUAL due)
    message(FATAL_ERROR "${name}: migration ${version} where ${due} is due: the versions run 1, 2, 3... with no gap and no repeat")
  endif()
  math(EXPR due "${due} + 1")
  file(READ "${file}" text)
  if(text MATCHES "\\)orbita_sql\"")
    message(FATAL_ERROR "${name} holds the embedding's closing mark")
  endif()
  string(APPEND entries "    {${version}, \"${name}\", R\"orbita_sql(${text})orbita_sql\"},\n")
endforeach()
# Each piece quoted: the statements' semicolons would split a list.
string(CONCAT source
  "// Made by server/EmbedMigrations.cmake from server/migrations/: edit those files instead.\n"
  "#include \"server/MigrationScript.h\"\n\nnamespace server {\n\nnamespace {\n"
  "constexpr MigrationScript SCRIPTS[] = {\n" "${entries}" "};\n}  // namespace\n\n"
  "std::span<const MigrationScript> MigrationScript::Embedded() {\n"
  "    static const std::span<const MigrationScript> checked = Checked(SCRIPTS);\n"
  "    return checked;\n}\n\n"
  "}  // namespace server\n")
# Rewritten only when it changes, so that a build without new migrations compiles nothing.
file(WRITE "${OUTPUT}.new" "${source}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
