// Registers the ZIP module linked into the program itself (see
// oka_archives_zip_integre in CMakeLists.txt).
#include <QtPlugin>

Q_IMPORT_PLUGIN(FabriqueLibzip)
