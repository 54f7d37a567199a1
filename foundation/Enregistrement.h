// Tagged text records: the format of every data file. A line is "[KEY]value";
// the in-memory form (record text) is the file's lines, each followed by CR LF.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace oka {

inline const QString CRLF = QStringLiteral("\r\n");

QString LitCle(const QString& cle, const QString& texte);
QString EcritCle(const QString& cle, const QString& texte, const QString& valeur);
QString ChargeFichier(const QString& chemin);
// ChargeFichier that also says whether the file was there: one open, never
// a look before it. False (and an empty text) when it cannot be opened.
bool ChargeEnregistrement(const QString& chemin, QString& texte);
// Why the last write of this thread failed, in French, for a message: a full
// disk, a folder protected against writing, access refused, else a folder
// that may not be reachable (a sentence without its final full stop).
QString CauseEchecEcriture();
// The record text of a file's bytes, as ChargeFichier reads them (for a file
// read from elsewhere than the disk, such as an archive entry).
QString TexteEnregistrement(const QByteArray& octets);
// Writes the text unchanged (atomically). Returns false on failure.
bool EcritFichier(const QString& chemin, const QString& texte);
// Sorted, keys without value dropped, one retry on the user's request.
// Returns false when the save failed.
bool SauveEnregistrement(const QString& chemin, const QString& texte);
QString LitCleFichier(const QString& cle, const QString& chemin);
bool FichierExiste(const QString& chemin);
bool DossierExiste(const QString& chemin);

QString ChampListe(const QString& texte, int n);
int CompteOccurrences(const QString& texte, const QString& cherche);
QString CadreGauche(const QString& texte, int largeur);
QString CadreDroite(const QString& texte, int largeur);

// `controle` is a QListWidget or a QComboBox (anything else is a programming
// error and gives -1). Search begins after `depart` (-1: whole list) and wraps.
int ChercheDansListe(QWidget* controle, const QString& texte, bool prefixe, int depart);

// The lines SauveEnregistrement would write, in order (without CR LF).
QStringList lignesTriees(const QString& texte);

// "|" -> CR LF and back, as composite lines are read.
QString barresEnLignes(const QString& texte);
QString lignesEnBarres(const QString& texte);
// "|" -> "\n" for display.
QString barresEnSautsAffichage(const QString& texte);

} // namespace oka
