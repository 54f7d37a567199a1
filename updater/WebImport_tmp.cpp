#include "WebImport.h"
namespace oka { void MontreTelechargement(Contexte&, QWidget*, Horloge, bool) {} }
