#include "ccZip.h"

#include "mZipDLLProc.h"

#include <QFile>
#include <QFileInfo>

namespace oka {

ccZip::~ccZip()
{
    col_.clear();
}

void ccZip::Init(const QString& chemin)
{
    col_.clear();
    comm_.clear();
    name_ = chemin;
    if (!chemin.isEmpty() && QFileInfo(chemin).isFile())
        mZipDLLProc::liste(*this);
    level_ = 5;
}

int ccZip::AddFile(const QString& motif, bool recursif, bool sansDossiers)
{
    mZipDLLProc::OptionsZip o;
    o.recursif = recursif;
    o.sansDossiers = sansDossiers;
    o.niveau = level_;
    o.ajout = true;
    o.commentaire = !comm_.isEmpty();
    return mZipDLLProc::compresse(*this, o, motif);
}

QString ccZip::GetFile(int n) const
{
    if (n < 1 || n > count())
        return QString();
    return col_.at(n - 1);
}

int ccZip::Decompress(const QString& dossier, const QString& entree)
{
    if (dossier.isEmpty())
        return 1;
    mZipDLLProc::OptionsUnzip o;
    o.recreeDossiers = true;
    o.dossierExtraction = dossier;
    o.entree = entree;
    o.limite = limite_;
    return mZipDLLProc::extrait(*this, o);
}

namespace {

// Archives up to this size are read whole into memory: a questionnaire is a
// few hundred kilobytes, and the ZIP library reads up to 64 KiB from the end
// of any archive to find its directory anyway.
constexpr qint64 kLectureEntiere = qint64(1) << 20;

} // namespace

int ccZip::LitEntree(const QString& archive, const QString& entree, QByteArray& octets, bool* presente)
{
    octets.clear();
    if (presente)
        *presente = false;
    QFile fichier(archive);
    if (!fichier.open(QIODevice::ReadOnly)) {
        // Missing, a folder, or a file that does not open: the reading by
        // path says which.
        if (presente)
            *presente = QFileInfo(archive).isFile();
        return mZipDLLProc::litEntree(archive, entree, octets);
    }
    if (presente)
        *presente = true;
    const qint64 taille = fichier.size();
    // An empty file is no archive for the reading by path, while an empty
    // buffer is an empty archive for the ZIP library: left to the former.
    if (taille == 0 || taille > kLectureEntiere || fichier.isSequential())
        return mZipDLLProc::litEntree(archive, entree, octets);
    const QByteArray contenu = fichier.read(taille + 1);
    fichier.close();
    if (contenu.size() != taille)   // changed while read, or a read error
        return mZipDLLProc::litEntree(archive, entree, octets);

    bool incoherente = false;
    const int code = mZipDLLProc::litEntreeMemoire(contenu, entree, octets, incoherente);
    // An entry name that claims UTF-8 and is not makes the ZIP library
    // refuse the archive: the reading by path knows how to read it.
    if (incoherente)
        return mZipDLLProc::litEntree(archive, entree, octets);
    return code;
}

int ccZip::Verifie()
{
    return mZipDLLProc::verifie(*this);
}

QString ccZip::GetZipInfo() const
{
    return mZipDLLProc::information();
}

QString cheminEntreeSur(const QString& nomEntree)
{
    QString n = nomEntree;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || n.contains(QLatin1Char(':')))
        return QString();
    const bool dossier = n.endsWith(QLatin1Char('/'));
    QStringList parties;
    for (const QString& p : n.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".."))
            return QString();
        if (p == QLatin1String("."))
            continue;
        parties << p;
    }
    if (parties.isEmpty())
        return QString();
    QString r = parties.join(QLatin1Char('/'));
    if (dossier)
        r += QLatin1Char('/');
    return r;
}

} // namespace oka
