#pragma once
#include "Journal.h"
class QWidget;
namespace oka { class Contexte; void MontreTelechargement(Contexte& ctx, QWidget* parent, Horloge horloge = horlogeSysteme(), bool automatique = false); }
