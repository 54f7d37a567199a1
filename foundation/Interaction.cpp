#include "Interaction.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTranslator>
#include <QUrl>

namespace oka {

namespace {

// The file pickers' texts that qtbase_fr does not translate.
class ComplementTraductions : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* contexte, const char* source, const char*, int) const override
    {
        if (!contexte || !source || qstrcmp(contexte, "QAbstractFileIconProvider") != 0)
            return QString();
        static const struct {
            const char* source;
            const char* francais;
        } textes[] = {
            {"Folder", "Dossier"},   {"File Folder", "Dossier"}, {"Drive", "Lecteur"},  {"File", "Fichier"},
            {"%1 File", "Fichier %1"}, {"Shortcut", "Raccourci"}, {"Alias", "Alias"},  {"Unknown", "Inconnu"},
        };
        for (const auto& t : textes)
            if (qstrcmp(source, t.source) == 0)
                return QString::fromUtf8(t.francais);
        return QString();
    }
};
Interaction* g_courante = nullptr;

bool estAdresse(const QString& c)
{
    return c.contains(QLatin1String("://")) || c.startsWith(QLatin1String("www."), Qt::CaseInsensitive)
        || c.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}

QUrl adresse(const QString& c)
{
    if (c.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + c);
    return QUrl(c);
}

// A program to start directly: an executable file that is not a document.
bool estProgramme(const QFileInfo& fi)
{
    return fi.isFile() && fi.isExecutable() && (fi.suffix().isEmpty() || fi.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0);
}

// Whether the desktop has an application for the file's type.
bool aUneAssociation(const QString& chemin)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    if (xdgMime.isEmpty())
        return true;   // xdg-open exists; let it decide
    const QString type = QMimeDatabase().mimeTypeForFile(chemin).name();
    QProcess p;
    p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!p.waitForFinished(3000))
        return true;
    return !p.readAllStandardOutput().trimmed().isEmpty();
}
} // namespace

Interaction::~Interaction() = default;

Interaction& Interaction::courante()
{
    if (!g_courante) {
        static InteractionQt parDefaut;
        g_courante = &parDefaut;
    }
    return *g_courante;
}

Interaction* Interaction::installe(Interaction* i)
{
    Interaction* avant = g_courante;
    g_courante = i;
    return avant;
}

QString filtreQt(const QString& filtre)
{
    const QStringList p = filtre.split(QLatin1Char('|'));
    QStringList r;
    for (int i = 0; i + 1 < p.size(); i += 2) {
        QStringList motifs;
        for (QString m : p[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            m = m.trimmed();
            if (m.isEmpty())
                continue;
            motifs << m;
            if (m != m.toUpper())
                motifs << m.toUpper();   // file names are matched without regard to case
        }
        r << p[i] + QStringLiteral(" (") + motifs.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return r.join(QStringLiteral(";;"));
}

int diagnosticLancement(const QString& cible)
{
    if (estAdresse(cible))
        return 33;
    const QFileInfo fi(cible);
    if (!fi.exists()) {
        const QString dossier = fi.absolutePath();
        return QFileInfo(dossier).isDir() ? 2 : 3;
    }
    if (!fi.isReadable())
        return 5;
    if (estProgramme(fi))
        return 33;
    if (fi.isDir())
        return 33;
    if (fi.suffix().isEmpty() || !aUneAssociation(cible))
        return 31;
    return 33;
}

Reponse InteractionQt::message(QWidget* parent, const QString& titre, const QString& texte,
                               Icone icone, Boutons boutons)
{
    QMessageBox b(parent);
    b.setWindowTitle(titre);
    b.setText(texte);
    switch (icone) {
    case Icone::Aucune: b.setIcon(QMessageBox::NoIcon); break;
    case Icone::Information: b.setIcon(QMessageBox::Information); break;
    case Icone::Question: b.setIcon(QMessageBox::Question); break;
    case Icone::Avertissement: b.setIcon(QMessageBox::Warning); break;
    case Icone::Erreur: b.setIcon(QMessageBox::Critical); break;
    }
    switch (boutons) {
    case Boutons::Ok: b.setStandardButtons(QMessageBox::Ok); break;
    case Boutons::OkAnnuler: b.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Boutons::OuiNon:
        b.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        b.setDefaultButton(QMessageBox::Yes);
        break;
    case Boutons::OuiNonDefautNon:
        b.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        b.setDefaultButton(QMessageBox::No);
        b.setEscapeButton(QMessageBox::No);
        break;
    case Boutons::OuiNonAnnuler:
        b.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    const bool curseur = QGuiApplication::overrideCursor() != nullptr;
    if (curseur)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const int r = b.exec();
    if (curseur)
        QGuiApplication::restoreOverrideCursor();
    switch (r) {
    case QMessageBox::Yes: return Reponse::Oui;
    case QMessageBox::No: return Reponse::Non;
    case QMessageBox::Ok: return Reponse::Ok;
    default: return boutons == Boutons::OuiNon || boutons == Boutons::OuiNonDefautNon ? Reponse::Non : Reponse::Annuler;
    }
}

bool InteractionQt::saisie(QWidget* parent, const QString& titre, const QString& invite,
                           QString& valeur, bool masque)
{
    bool ok = false;
    const QString v = QInputDialog::getText(parent, titre, invite,
                                            masque ? QLineEdit::Password : QLineEdit::Normal, valeur, &ok);
    if (ok)
        valeur = v;
    return ok;
}

void InstalleComplementTraductions()
{
    static ComplementTraductions* const complement = [] {
        auto* t = new ComplementTraductions;
        QCoreApplication::installTranslator(t);
        return t;
    }();
    (void)complement;
}

QString InteractionQt::choisitFichier(QWidget* parent, const QString& titre,
                                      const QString& dossierInitial, const QString& filtre)
{
    InstalleComplementTraductions();
    return QFileDialog::getOpenFileName(parent, titre, dossierInitial, filtreQt(filtre));
}

QString InteractionQt::choisitDossier(QWidget* parent, const QString& titre,
                                      const QString& dossierInitial)
{
    InstalleComplementTraductions();
    const QString depart = QFileInfo(dossierInitial).isDir() ? dossierInitial : QString();
    return QFileDialog::getExistingDirectory(parent, titre, depart, QFileDialog::ShowDirsOnly);
}

int InteractionQt::lance(const QString& cible)
{
    const int code = diagnosticLancement(cible);
    if (code <= 32)
        return code;
    if (estAdresse(cible))
        return QDesktopServices::openUrl(adresse(cible)) ? 42 : 31;
    const QFileInfo fi(cible);
    if (estProgramme(fi))
        return QProcess::startDetached(fi.absoluteFilePath(), {}, fi.absolutePath()) ? 42 : 5;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath())) ? 42 : 31;
}

void InteractionQt::sablier(bool actif)
{
    // A program without windows (a tool, a helper process) has no pointer.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (actif)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void InteractionQt::evenements()
{
    QCoreApplication::processEvents();
}

int InteractionQt::ouvreModal(QDialog* fenetre)
{
    return fenetre->exec();
}

void InteractionQt::montre(QWidget* fenetre)
{
    fenetre->show();
}

} // namespace oka
